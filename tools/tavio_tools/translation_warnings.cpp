// What a translation into a KEPR container cannot carry over.
#include "translation_warnings.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "tavio.h"

namespace orvela::tools {

namespace {

// Longer texts are cut to this many characters.
constexpr size_t kContainerTextRoom = 31;

// True when the polynomial of channel ch is anything but EU = volts: the
// container keeps no coefficients, and its reader starts from that one.
bool HasOwnPolynomial(int ch, unsigned short order, std::string* text) {
  bool own = false;
  // Coefficients are numbered from 1 and there are order + 1 of them; EU = volts is coefficient 2
  // equal to 1 and all others 0. A failed read stops the loop, and the coefficients already
  // collected are kept.
  for (int j = 1; j <= order + 1; ++j) {
    double c = 0.0;
    if (TAVIO_GetPolynomialCoeff(ch, j, &c) != 0) break;
    if (c != (j == 2 ? 1.0 : 0.0)) own = true;
    char item[40];
    // Collected space-separated in %.6g: order 1 with coefficients 0 and 2 gives "0 2" and makes
    // own true.
    std::snprintf(item, sizeof item, "%s%.6g", j == 1 ? "" : " ", c);
    *text += item;
  }
  return own;
}

std::string SourceStart(const RecordingProbe& probe) {
  int days = 0, hours = 0, minutes = 0;
  double seconds = 0.0;
  char text[96];
  if (TAVIO_GetCurrentSampleTime(&days, &hours, &minutes, &seconds) == 0) {
    // The day is printed one higher than the library gives it, so the day-of-year count starts at
    // 1.
    std::snprintf(text, sizeof text, "its first time stamp, day of year %d, %02d:%02d:%07.4f", days + 1, hours,
                  minutes, seconds);
    return text;
  }
  if (probe.form == RecordingForm::kContainer && probe.has_creation_time) {
    const std::time_t t = static_cast<std::time_t>(probe.creation_time);
    std::tm local {};
    char when[48] = "";
    // If localtime_r fails, `when` stays empty and the text ends after the comma.
    if (localtime_r(&t, &local) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text, sizeof text, "its creation time, %s", when);
    return text;
  }
  // An empty result makes ContainerLosses leave out the parenthesis about the source's start.
  return "";
}

}  // namespace

std::vector<std::string> ContainerLosses(const RecordingProbe& source_probe) {
  std::vector<std::string> warnings;
  int channels = 0;
  TAVIO_GetChannelCount(&channels);
  // The library's getters are called with channel numbers starting at 1.
  for (int ch = 1; ch <= channels; ++ch) {
    // Empty-initialised, so a getter that fails leaves an empty text; their return codes are not
    // checked.
    char name[256] = "", units[256] = "", type[256] = "", ref[256] = "";
    TAVIO_GetChannelName(ch, name);
    TAVIO_GetChannelUnits(ch, units);
    TAVIO_GetConversionType(ch, type);
    TAVIO_GetChannelTCRef(ch, ref);
    const std::string channel = "channel " + std::to_string(ch) + " \"" + name + "\"";
    unsigned short order = 0;
    std::string coefficients;
    const bool polynomial = strcasecmp(type, "polynomial") == 0;
    // Warned about only when the type is linear or polynomial, its order can be read and its
    // coefficients differ from EU = volts.
    if ((polynomial || strcasecmp(type, "linear") == 0) && TAVIO_GetPolynomialOrder(ch, &order) == 0 &&
        HasOwnPolynomial(ch, order, &coefficients)) {
      std::string text = channel + " (" + type + "): its calibration (coefficients " + coefficients +
                         ") is not carried over, a KEPR container keeps no coefficients";
      if (polynomial)
        text += std::string("; reading the container looks for a calibration data set named \"") + units +
                "\" in the sensor file instead";
      warnings.push_back(text);
    }
    const struct {
      const char* what;
      const char* text;
    } texts[] = {{"name", name}, {"units", units}, {"conversion type", type}, {"reference channel", ref}};
    // Each of the four texts that is too long gets a warning of its own.
    for (const auto& t : texts) {
      if (std::strlen(t.text) > kContainerTextRoom)
        warnings.push_back(channel + ": its " + t.what + " \"" + t.text + "\" is cut to " +
                           std::to_string(kContainerTextRoom) + " characters in a KEPR container");
    }
  }
  int data_type = 0, digital = 0;
  // Only when both reads succeed, the input type reads 0 and the data type is nonzero.
  if (TAVIO_GetDataType(&data_type) == 0 && TAVIO_GetInputType(&digital) == 0 && digital == 0 && data_type != 0)
    warnings.push_back("the source holds signed samples; a KEPR container records no data type, so they read back "
                       "as unsigned");
  const std::string start = SourceStart(source_probe);
  // Always added, and always last.
  warnings.push_back("a KEPR container records the time of translation as its start time" +
                     (start.empty() ? std::string() : ", not the source's (" + start + ")"));
  return warnings;
}

}  // namespace orvela::tools
