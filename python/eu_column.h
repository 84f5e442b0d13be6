// Engineering units of one channel's words through the data file library's
// conversion rule, remembered per distinct reading: a channel's EU depends
// only on its 16-bit word (and, for a thermocouple with a reference channel,
// on the reference's word too), so each distinct word, or pair of words, is
// converted once however many samples hold it.
#ifndef ORVELA_PYTHON_EU_COLUMN_H
#define ORVELA_PYTHON_EU_COLUMN_H

#include <cstdint>
#include <memory>
#include <vector>

#include "tavio_state.h"

namespace orvela::python {

class EuColumn {
 public:
  // Channel `channel` (0-based) of the description; `is_signed` tells how the
  // file's words read as counts.  The description must outlive the column.
  EuColumn(const tavio::FileDescription& description, int channel, bool is_signed);

  // The 0-based channel whose word in the same sample set the conversion
  // needs (a thermocouple's reference channel), or -1.
  int Reference() const { return reference_; }

  // EU of a sample whose word is `word`, the reference channel's word in the
  // same set being `reference_word` (ignored without a reference): the value
  // TAVIO_GetSingleSample gives in mode 2.
  double operator()(uint16_t word, uint16_t reference_word) {
    if (reference_ < 0) {
      uint64_t& bits = known_[word >> 6];
      const uint64_t bit = uint64_t{1} << (word & 63);
      if ((bits & bit) == 0) {
        values_[word] = Convert(word, 0);
        bits |= bit;
      }
      return values_[word];
    }
    const uint32_t key = static_cast<uint32_t>(word) | (static_cast<uint32_t>(reference_word) << 16);
    Slot& slot = slots_[(key * 0x9E3779B1u) >> (32 - kSlotBits)];
    if (!slot.filled || slot.key != key) {
      slot.key = key;
      slot.filled = 1;
      slot.value = Convert(word, reference_word);
    }
    return slot.value;
  }

 private:
  static constexpr int kSlotBits = 14;
  struct Slot {
    uint32_t key = 0;
    uint32_t filled = 0;
    double value = 0.0;
  };

  // The library's rule for one reading.
  double Convert(uint16_t word, uint16_t reference_word) const;

  const tavio::FileDescription& description_;
  int channel_;
  bool is_signed_;
  int reference_ = -1;
  // Without a reference: the EU of every word converted so far, and a bit
  // per word that says which (the values are left unset until needed).
  std::unique_ptr<double[]> values_;
  std::vector<uint64_t> known_;
  // With a reference: pairs of words recently converted, by hash.
  std::vector<Slot> slots_;
};

}  // namespace orvela::python

#endif
