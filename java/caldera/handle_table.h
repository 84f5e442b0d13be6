// Numbers for native pointers kept in the Java int fields of the bridge.  Java
// ints cannot hold 64-bit pointers, so the bridge hands out positive numbers
// (0 means none) and keeps the pointers in one process-wide table.
//
// A number says which slot holds its pointer and which use of that slot it
// belongs to (the slot's generation, counted up each time the slot is
// taken), and the slot remembers the kind of pointer it holds.  So a number
// of the wrong kind (a collection's number in the EU-handle field), a stale
// one (its object closed and the slot since taken again) or a made-up one
// finds nothing, and the method that read it gives its failure result.
#ifndef ORVELA_CALDERA_HANDLE_TABLE_H
#define ORVELA_CALDERA_HANDLE_TABLE_H

namespace orvela::caldera {

// Number of pointers the table can hold at once.
inline constexpr int kHandleSlots = 4096;

// What a pointer is.
enum class HandleKind { kEuHandle = 1, kDataSets = 2 };

// Stores `pointer` of `kind`, which lives on `owner` (the EU handle a
// collection belongs to; null for none), and returns its number: the slot
// (bits 0 to 11) and the generation (bits 12 to 30), so always positive.
// Returns 0 when the pointer is null or the table is full.
int HandleAdd(HandleKind kind, void* pointer, void* owner = nullptr);

// Returns the pointer stored under `number` when the number was handed out
// for `kind` and its slot has not been freed since; null otherwise (0, a
// number of another kind, a stale or made-up number).
// out: *owner (nullable) receives the owner given to HandleAdd.
void* HandleGet(HandleKind kind, int number, void** owner = nullptr);

// Frees the slot of `number` when HandleGet(kind, number) would find it;
// any other number is ignored.
void HandleRemove(HandleKind kind, int number);

// Frees every slot whose owner is `owner` (a closed EU handle takes its
// collections with it).
void HandleRemoveOwnedBy(void* owner);

}  // namespace orvela::caldera

#endif
