// Checks of what the data file library loads and opens on its own.
#include "library_checks.h"

#include <dlfcn.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dynlib.h"
#include "eu.h"
#include "path_checks.h"
#include "tavio.h"

namespace orvela::tools {

namespace {

// Characters of a file name the sensor file's transport takes.
constexpr size_t kTransportPathRoom = 127;

// The folder of the loaded library that exports `symbol`, or "".
std::string LoadedLibraryFolder(const char* symbol) {
  // dlsym with RTLD_DEFAULT searches the libraries already loaded into the process and loads
  // nothing new, so the answer is "" until the library that exports `symbol` has been loaded.
  const void* address = dlsym(RTLD_DEFAULT, symbol);
  if (address == nullptr) return "";
  const std::string file = platform::ModuleFileName(address);
  // An address whose module file name comes back empty also gives "", so callers need to handle
  // only one kind of failure.
  return file.empty() ? "" : FolderOf(file);
}

// The buffer holds PATH_MAX characters. When getcwd fails, for example because the working folder
// was removed, the folder is given as "." so the messages still name a folder.
std::string WorkingFolder() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
}

// Why the sensor file cannot be opened for reading and writing (it is made
// when missing); empty when nothing is found.
std::string SensorFileProblem(const std::string& path) {
  // An empty path is what SensorFilePath returns when no loaded library exports EUInit.
  if (path.empty()) return "the folder of eu.so is not known";
  // The length check comes before any file system call: a path of 128 characters is refused
  // because it is over the 127 the transport takes.
  if (path.size() > kTransportPathRoom)
    return "its path is longer than the " + std::to_string(kTransportPathRoom) + " characters the file transport takes";
  // Only an existing file that is not a folder and fails the read-and-write check reports errno
  // from access. strerror reads errno straight after, before another call can change it. A missing
  // path or a folder falls through to WriteProblem.
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && access(path.c_str(), R_OK | W_OK) != 0)
    return std::strerror(errno);
  return WriteProblem(path);
}

// EU_CODES expands ORVELA_TOOLS_EU_CASE once per listed code, giving one case that appends that
// code's text. A code with no entry, such as -99, gives only "eu code -99".
std::string EuCodeText(int code) {
  switch (code) {
#define ORVELA_TOOLS_EU_CASE(symbol, value, text) \
  case value:                                   \
    return "eu code " + std::to_string(code) + ": " + text;
    EU_CODES(ORVELA_TOOLS_EU_CASE)
#undef ORVELA_TOOLS_EU_CASE
    default:
      return "eu code " + std::to_string(code);
  }
}

// An engineering-units handle on "basalt", closed when it goes out of scope
// (which writes an open collection back).
class EuHandle {
 public:
  // EUInit may have written to h_ before failing, so it is set back to nullptr. get() then reports
  // the failure and the destructor skips EUClose.
  EuHandle() {
    if (EUInit("basalt", &h_) < 0) h_ = nullptr;
  }
  ~EuHandle() {
    if (h_ != nullptr) EUClose(&h_);
  }
  // Copying is deleted so that a single object owns the handle and EUClose runs once for it.
  EuHandle(const EuHandle&) = delete;
  EuHandle& operator=(const EuHandle&) = delete;
  EUHandle* get() const { return h_; }

 private:
  EUHandle* h_ = nullptr;
};

// True when channel ch of the read file still has the reader's default
// calibration: order 1, coefficients 0 and 1, points -10 and 10.
bool HasDefaultCalibration(int ch) {
  // Any getter that fails, or an order other than 1, counts as "not default", so that channel gets
  // no warning.
  unsigned short order = 0;
  if (TAVIO_GetPolynomialOrder(ch, &order) != 0 || order != 1) return false;
  static constexpr double kCoefficients[] = {0.0, 1.0};
  static constexpr double kPoints[] = {-10.0, 10.0};
  // The getters count from 1, while the tables count from 0: j = 1 reads kCoefficients[0] and
  // kPoints[0].
  for (int j = 1; j <= 2; ++j) {
    double c = 0.0, v = 0.0, e = 0.0;
    if (TAVIO_GetPolynomialCoeff(ch, j, &c) != 0 || TAVIO_GetCalibrationVoltagePoint(ch, j, &v) != 0 ||
        TAVIO_GetEuCalibrationPoint(ch, j, &e) != 0)
      return false;
    // The comparisons are exact. For j = 1 the channel needs coefficient 0, voltage point -10 and
    // EU point -10; for j = 2 it needs 1, 10 and 10.
    if (c != kCoefficients[j - 1] || v != kPoints[j - 1] || e != kPoints[j - 1]) return false;
  }
  return true;
}

}  // namespace

// The candidates are tried in order, and the first one that loads ends the search and stays
// loaded. A loader reason is only collected for a candidate that exists (F_OK), so a missing file
// adds nothing. When tavio.so's folder is unknown, only "./kepr.so" is tried.
std::string ContainerLibraryProblem() {
  const std::string working = WorkingFolder();
  const std::string beside = LoadedLibraryFolder("TAVIO_ReadDataFile");
  std::vector<std::string> candidates = {"./kepr.so"};
  if (!beside.empty()) candidates.push_back(beside + "/kepr.so");
  std::string failures;
  for (const std::string& file : candidates) {
    if (platform::LoadLibraryFile(file.c_str()) != nullptr) return "";
    // The loader's reason is read straight after the failed load, before the next attempt can
    // replace it.
    if (access(file.c_str(), F_OK) == 0) failures += "; " + platform::LastLoadError();
  }
  // Each collected reason follows "; ", one per candidate that exists but did not load.
  if (!failures.empty()) return "container library kepr.so cannot be loaded" + failures;
  return "container library kepr.so not found in " + working + " or beside tavio.so" +
         (beside.empty() ? "" : " (in " + beside + ")");
}

// Goes through the library that exports EUInit, then the parent of that library's folder. For
// eu.so in /opt/x/lib this gives /opt/x/program_files/sensor.xml.
std::string SensorFilePath() {
  const std::string folder = LoadedLibraryFolder("EUInit");
  if (folder.empty()) return "";
  return FolderOf(folder) + "/program_files/sensor.xml";
}

// Only a container (form kContainer and format code 5) is checked. A failing format or channel
// count getter also returns no warnings.
std::vector<std::string> CalibrationWarnings(const RecordingProbe& probe) {
  std::vector<std::string> warnings;
  int format = 0;
  int channels = 0;
  if (probe.form != RecordingForm::kContainer || TAVIO_GetFormatType(&format) != 0 || format != 5 ||
      TAVIO_GetChannelCount(&channels) != 0)
    return warnings;
  struct Uncalibrated {
    int ch;
    std::string name;
    std::string set;
  };
  // Channels count from 1, and their data set names come from probe.calibration_sets[ch - 1]. A
  // channel beyond that list gets the set name "".
  std::vector<Uncalibrated> uncalibrated;
  for (int ch = 1; ch <= channels; ++ch) {
    char type[256] = "";
    char name[256] = "";
    // The conversion type is matched without regard to case. A channel that is not polynomial, or
    // whose calibration differs from the default, is left out.
    if (TAVIO_GetConversionType(ch, type) != 0 || strcasecmp(type, "polynomial") != 0) continue;
    if (!HasDefaultCalibration(ch)) continue;
    TAVIO_GetChannelName(ch, name);
    const auto index = static_cast<size_t>(ch - 1);
    uncalibrated.push_back({ch, name, index < probe.calibration_sets.size() ? probe.calibration_sets[index] : ""});
  }
  // The sensor file is only opened, and so written back, when at least one channel qualifies.
  if (uncalibrated.empty()) return warnings;

  const std::string sensor = SensorFilePath();
  std::string shared_reason = SensorFileProblem(sensor);
  // The handle is made even when a sensor file problem is already known, so EUInit runs in either
  // case. Only the first problem found (file, implementation, open) is kept in shared_reason.
  EuHandle handle;
  EUDataSetCollection* sets = nullptr;
  if (shared_reason.empty()) {
    if (handle.get() == nullptr) {
      shared_reason = "the engineering-units implementation basalt.so cannot be loaded";
    } else {
      const int rc = EUopenDataSets(handle.get(), nullptr, &sets);
      if (rc < 0) {
        // After a failed open the collection pointer is set back to nullptr, so nothing that
        // EUopenDataSets left in it is used.
        sets = nullptr;
        shared_reason = "it cannot be read (" + EuCodeText(rc) + ")";
      }
    }
  }
  // A shared reason gives every channel the same message. Otherwise each channel's own data set is
  // looked up, checked for points and fitted.
  for (const Uncalibrated& u : uncalibrated) {
    std::string reason;
    if (!shared_reason.empty()) {
      reason = "the sensor file " + sensor + " cannot be used: " + shared_reason;
    } else {
      double* volts = nullptr;
      double* eus = nullptr;
      int count = 0;
      if (EUgetDataSet(handle.get(), sets, u.set.c_str(), &volts, &eus, &count) < 0) {
        reason = "the sensor file " + sensor + " has no calibration data set \"" + u.set + "\"";
      } else if (count < 1 || volts == nullptr || eus == nullptr) {
        reason = "its calibration data set \"" + u.set + "\" in the sensor file " + sensor + " has no points";
      } else {
        // The vector has room for count coefficients. If the fit succeeds, the channel gets no
        // warning.
        std::vector<double> coefficients(static_cast<size_t>(count), 0.0);
        int fitted = 0;
        // The data set is there and fits: the channel is calibrated as it should be.
        if (EUleastSquares(volts, eus, count, 0, &fitted, coefficients.data()) == 0) continue;
        reason = "no polynomial fits the points of its calibration data set \"" + u.set + "\" in the sensor file " +
                 sensor;
      }
    }
    // For example, this gives: channel 1 "Pressure" (polynomial) gives EU = volts: the sensor file
    // ... has no calibration data set "mbar".
    warnings.push_back("channel " + std::to_string(u.ch) + " \"" + u.name + "\" (polynomial) gives EU = volts: " +
                       reason);
  }
  return warnings;
}

}  // namespace orvela::tools
