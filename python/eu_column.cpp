// Conversion of single readings through the data file library's EU rule.
#include "eu_column.h"

#include <limits>

#include "conversion_type.h"
#include "read_internal.h"

namespace orvela::python {

EuColumn::EuColumn(const tavio::FileDescription& description, int channel, bool is_signed)
    : description_(description), channel_(channel), is_signed_(is_signed) {
  const tavio::ChannelRecord& rec = description.channels[static_cast<size_t>(channel)];
  const int r = rec.reference_index;
  // The same test as the library's: only thermocouples read their reference.
  if (rec.conversion_code >= tavio::kConversionTypeB && rec.conversion_code <= tavio::kConversionTypeT && r >= 0 &&
      r < description.channel_count) {
    reference_ = r;
    slots_.resize(size_t{1} << kSlotBits);
  } else {
    values_.reset(new double[size_t{1} << 16]);
    known_.assign((size_t{1} << 16) / 64, 0);
  }
}

double EuColumn::Convert(uint16_t word, uint16_t reference_word) const {
  // Counts as ChannelCount reads them: signed words when the file's data
  // type is signed.
  const auto count = [this](uint16_t w) {
    return is_signed_ ? static_cast<double>(static_cast<int16_t>(w)) : static_cast<double>(w);
  };
  const tavio::ChannelRecord& rec = description_.channels[static_cast<size_t>(channel_)];
  double eu = 0.0;
  if (!tavio::EuFromReading(description_, channel_, tavio::VoltsFromCount(rec, count(word)), count(reference_word), &eu))
    return std::numeric_limits<double>::quiet_NaN();  // no rule for the type: the library writes nothing
  return eu;
}

}  // namespace orvela::python
