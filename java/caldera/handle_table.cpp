// The process-wide table behind the bridge's handle numbers.
#include "handle_table.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace orvela::caldera {
namespace {

constexpr int kSlotBits = 12;
static_assert(kHandleSlots == 1 << kSlotBits, "a number keeps its slot in its low bits");
// Generations run from 1 to kMaxGeneration and then start again at 1, so that
// a number never is 0 and never exceeds a positive Java int.
constexpr uint32_t kMaxGeneration = (1u << (31 - kSlotBits)) - 1;

struct Slot {
  void* pointer = nullptr;  // null: the slot is free
  void* owner = nullptr;
  HandleKind kind = HandleKind::kEuHandle;
  uint32_t generation = 0;  // of the number handed out last; 0: never used
};

// Process-wide state: the slots and the lock that guards them (different Java
// objects may be used from different threads).
struct HandleTable {
  std::mutex lock;
  std::array<Slot, kHandleSlots> slots{};
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

// The slot `number` names when it was handed out for `kind` and is still in
// use; null otherwise.  The caller holds the lock.
Slot* Find(HandleTable& t, HandleKind kind, int number) {
  if (number <= 0) return nullptr;
  const auto value = static_cast<uint32_t>(number);
  Slot& slot = t.slots[value & (kHandleSlots - 1)];
  if (slot.pointer == nullptr || slot.kind != kind || slot.generation != value >> kSlotBits) return nullptr;
  return &slot;
}

}  // namespace

int HandleAdd(HandleKind kind, void* pointer, void* owner) {
  if (pointer == nullptr) return 0;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (int i = 0; i < kHandleSlots; ++i) {
    Slot& slot = t.slots[static_cast<size_t>(i)];
    if (slot.pointer != nullptr) continue;
    // A new generation: every number handed out for this slot before is now stale.
    slot.generation = slot.generation >= kMaxGeneration ? 1 : slot.generation + 1;
    slot.pointer = pointer;
    slot.owner = owner;
    slot.kind = kind;
    return static_cast<int>(slot.generation << kSlotBits | static_cast<uint32_t>(i));
  }
  return 0;
}

void* HandleGet(HandleKind kind, int number, void** owner) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  const Slot* slot = Find(t, kind, number);
  if (slot == nullptr) return nullptr;
  if (owner != nullptr) *owner = slot->owner;
  return slot->pointer;
}

void HandleRemove(HandleKind kind, int number) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (Slot* slot = Find(t, kind, number)) {
    slot->pointer = nullptr;
    slot->owner = nullptr;
  }
}

void HandleRemoveOwnedBy(void* owner) {
  if (owner == nullptr) return;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  for (Slot& slot : t.slots) {
    if (slot.pointer != nullptr && slot.owner == owner) {
      slot.pointer = nullptr;
      slot.owner = nullptr;
    }
  }
}

}  // namespace orvela::caldera
