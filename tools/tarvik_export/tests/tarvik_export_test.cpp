// TarvikExport.exe run as a program on small recordings of every form the
// data file library reads: the rows and values it writes, the recording it
// writes back, and every failure, each leaving no output file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export_options.h"
#include "tavio.h"

namespace {

namespace fs = std::filesystem;

// Passed as the thermocouple type to the library's millivolt and degree conversions in ExpectedEu,
// matching the "type_k" channels the recordings declare.
constexpr int kTypeK = 6;

// ---- Running the program ------------------------------------------------

struct ExportRun {
  // The child's exit status, or 1000 plus the signal number when a signal ended it, so a killed
  // run can never pass for an exit status, which lies in 0 to 255; -1 until Export fills it.
  int status = -1;
  // Standard output and standard error of the run, read back from the files they were sent to.
  std::string out;
  std::string err;
};

// Reads a whole file as bytes; a missing file gives an empty string, as the stream then yields
// nothing.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the exporter of build/bin with `args`; a file size limit (bytes, 0 for
// none) stands in for a full disk.
ExportRun Export(const std::vector<std::string>& args, const fs::path& scratch, long size_limit = 0) {
  // Both capture files lie in the scratch folder and are removed before returning, so Leftovers
  // never sees them and the next run starts from empty files.
  const std::string out_path = (scratch / "stdout.txt").string();
  const std::string err_path = (scratch / "stderr.txt").string();
  const std::string program = std::string(ORVELA_BIN_DIR) + "/TarvikExport.exe";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // The child redirects descriptors 1 and 2 into the capture files, limits its file size, then
  // replaces itself with the exporter; if execv fails, _exit(127) ends it without running the
  // parent's test code a second time.
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(o, 1);
    dup2(e, 2);
    // RLIMIT_FSIZE covers every file the child writes, the capture files included, so a limit must
    // leave room for the error message; the exporter ignores SIGXFSZ, so an oversized write fails
    // with EFBIG ("File too large") instead of killing the process.
    if (size_limit > 0) {
      // Soft and hard limits are both set, so the exporter cannot raise its limit back.
      rlimit limit{static_cast<rlim_t>(size_limit), static_cast<rlim_t>(size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ExportRun r;
  int status = 0;
  // Waits for this child only; the status is decoded before the capture files are read, since they
  // are complete only once the child has exited.
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  r.out = Slurp(out_path);
  r.err = Slurp(err_path);
  fs::remove(out_path);
  fs::remove(err_path);
  return r;
}

// Splits on newlines; a final newline adds no empty last line, so "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits on every tab, keeping empty fields: "1\t\t2" gives three fields, a line ending in a tab
// gives an empty last field, and an empty line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

// ---- Recordings -----------------------------------------------------------

// One channel as written, enough to compute its EU in the test.
struct Channel {
  // The type selects the rule in ExpectedEu; reference names the channel a "type_k" channel takes
  // its cold-junction temperature from and is empty otherwise.
  std::string name, units, type, reference;
  double cpv, offset, adder;
  // Coefficient j multiplies volts to the power j, so {1.5, 2.0} means 1.5 + 2.0 x.
  std::vector<double> coefficients;  // polynomial and linear
};

struct Recording {
  std::string path;
  // Whether counts read back as signed 16-bit values; the raw-count check casts the word
  // accordingly.
  bool is_signed = false;
  double rate = 0.0;
  int64_t sets = 0;
  std::vector<Channel> channels;
  // Words are truncated to 16 bits when written, so a negative value such as -4400 is stored as
  // 61136 and reads back as -4400 only when is_signed.
  std::function<int(int64_t, int)> word;  // count of channel c (0-based) in set k
};

// The library numbers channels and polynomial coefficients from 1, hence the +1 on both indices;
// the order written is one less than the coefficient count, so two coefficients give a first-order
// polynomial.
void Configure(const std::vector<Channel>& channels) {
  for (size_t i = 0; i < channels.size(); ++i) {
    const int ch = static_cast<int>(i) + 1;
    const Channel& c = channels[i];
    TAVIO_SetChannelName(ch, c.name.c_str());
    TAVIO_SetChannelUnits(ch, c.units.c_str());
    TAVIO_SetConversionType(ch, c.type.c_str());
    // The reference is set only for channels that name one, i.e. the thermocouple.
    if (!c.reference.empty()) TAVIO_SetChannelTCRef(ch, c.reference.c_str());
    TAVIO_SetCountsPerVolt(ch, c.cpv);
    TAVIO_SetOffsetCount(ch, static_cast<int>(c.offset));
    TAVIO_SetManualEuAdder(ch, c.adder);
    if (!c.coefficients.empty()) {
      TAVIO_SetPolynomialOrder(ch, static_cast<int>(c.coefficients.size()) - 1);
      for (size_t j = 0; j < c.coefficients.size(); ++j)
        TAVIO_SetPolynomialCoeff(ch, static_cast<int>(j) + 1, c.coefficients[j]);
    }
  }
}

// Writes sets in order, each as one block of n 16-bit words (n * 2 bytes), so the file holds the
// channels interleaved set by set.
void WriteSets(const Recording& r) {
  const int n = static_cast<int>(r.channels.size());
  std::vector<uint16_t> set(static_cast<size_t>(n));
  for (int64_t k = 0; k < r.sets; ++k) {
    for (int c = 0; c < n; ++c) set[static_cast<size_t>(c)] = static_cast<uint16_t>(r.word(k, c));
    // ASSERT inside a void helper returns from WriteSets only; the caller goes on with a short
    // file.
    ASSERT_EQ(TAVIO_WriteBytes(set.data(), n * 2), 0);
  }
}

// EU of a count of channel c as the conversion rules give it.
double ExpectedEu(const Recording& r, int64_t k, int c) {
  const Channel& ch = r.channels[static_cast<size_t>(c)];
  // For Supply in FixedVelmont, set 0: (33000 - 32767) / 2675 = 0.0871 V, plus the adder 0.5 gives
  // 0.5871.
  const double volts = (r.word(k, c) - ch.offset) / ch.cpv;
  const std::string type = ch.type;
  if (type == "volts" || type == "TC_Reference") return volts + ch.adder;
  // For a linear channel the constant term is added after scaling: Pressure at set 0 is (34000 -
  // 30000) / 3000 * 2.0 + 0.25 + 1.5 = 4.4167.
  if (type == "linear") return volts * ch.coefficients[1] + ch.adder + ch.coefficients[0];
  if (type == "polynomial") {
    double sum = 0.0;
    for (size_t j = 0; j < ch.coefficients.size(); ++j)
      sum += ch.coefficients[j] * std::pow(volts, double(j));
    return sum + ch.adder;
  }
  // The reference's temperature uses the same volts-plus-adder rule as "TC_Reference"; it is
  // turned into millivolts, added to the thermocouple's own voltage (in volts, then scaled back to
  // millivolts) and converted to degrees.
  if (type == "type_k") {
    for (size_t i = 0; i < r.channels.size(); ++i) {
      const Channel& ref = r.channels[i];
      if (ref.name != ch.reference) continue;
      const double ref_celsius = (r.word(k, static_cast<int>(i)) - ref.offset) / ref.cpv + ref.adder;
      double mv = 0.0, celsius = 0.0;
      TAVIO_CalcMvFromDegC(ref_celsius, kTypeK, &mv);
      TAVIO_CalcDegCFromMv((volts + mv * 0.001) * 1000.0, kTypeK, &celsius);
      return celsius + ch.adder;
    }
  }
  // Reached for an unknown type or a thermocouple whose reference name matches no channel; the
  // test is marked failed and 0 is compared.
  ADD_FAILURE() << "no rule for " << type;
  return 0.0;
}

// BCD time stamp words for a day of the year and a time of day.
std::vector<uint8_t> Stamp(int day, int hour, int minute, int second, int ten_thousandths) {
  // Packs each decimal digit into four bits, lowest digit first: bcd(59, 2) gives 0x59.
  auto bcd = [](int v, int digits) {
    uint32_t r = 0;
    for (int i = 0; i < digits; ++i, v /= 10) r |= static_cast<uint32_t>(v % 10) << (4 * i);
    return r;
  };
  // Six 32-bit words, 24 bytes in all, matching the 24-byte header sizes the tests use; for day
  // 41, hour 0 the second word is 0x41 << 8 | 0x00 = 0x4100.
  const uint32_t words[6] = {bcd(day / 100, 1),
                             bcd(day % 100, 2) << 8 | bcd(hour, 2),
                             bcd(minute, 2) << 8 | bcd(second, 2),
                             bcd(ten_thousandths, 4),
                             0,
                             0};
  std::vector<uint8_t> bytes;
  // Each word goes out least significant byte first.
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return bytes;
}

// Little-endian bytes for the hand-built keyed headers.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  // Multi-byte values are composed from their halves, low half first, so U32(0x01020304) appends
  // 04 03 02 01.
  Bytes& U16(uint16_t v) { return U8(uint8_t(v)).U8(uint8_t(v >> 8)); }
  Bytes& U32(uint32_t v) { return U16(uint16_t(v)).U16(uint16_t(v >> 16)); }
  Bytes& F64(double v) {
    uint64_t bits;
    // memcpy copies the double's bit pattern without breaking aliasing rules; the eight bytes then
    // go out low word first.
    std::memcpy(&bits, &v, 8);
    return U32(uint32_t(bits)).U32(uint32_t(bits >> 32));
  }
  Bytes& Text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  Bytes& Append(const std::vector<uint8_t>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  Bytes& Key(const std::string& key, const Bytes& payload) {
    // A key is one length byte, the key's text, a 32-bit payload length and the payload; a key
    // over 255 characters would have its length truncated.
    return U8(uint8_t(key.size())).Text(key).U32(uint32_t(payload.b.size())).Append(payload.b);
  }
};

class TarvikExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id so parallel test processes do not share it; removing
    // it first clears anything a crashed earlier run left there.
    dir_ = fs::temp_directory_path() / ("tarvik_export_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Files in the scratch folder whose names start with a dot: a temporary
  // output left behind.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    // Recursive, so a file inside a leftover private folder is found as well as the folder itself
    // when its name starts with a dot.
    for (const auto& e : fs::recursive_directory_iterator(dir_))
      if (e.path().filename().string()[0] == '.') names.push_back(e.path().string());
    return names;
  }

  // Velmont, fixed header, unsigned; a padded last scan; a thermocouple with
  // its reference, whose EU needs the reference's sample of the same set.
  Recording FixedVelmont() {
    Recording r;
    // The space in the name checks that paths with spaces pass through the command line and into
    // the default output name unchanged.
    r.path = Path("fixed velmont.bin");
    r.rate = 100.0;
    r.sets = 10;
    r.channels = {
        {"Supply", "V", "volts", "", 2675.0, 32767, 0.5, {}},
        {"Pressure", "bar", "linear", "", 3000.0, 30000, 0.25, {1.5, 2.0}},
        {"Load", "kN", "polynomial", "", 2000.0, 32000, -1.0, {0.1, 1.0, 0.25}},
        {"Cold junction", "degC", "TC_Reference", "", 100.0, 30000, 0.0, {}},
        {"Exhaust", "degC", "type_k", "Cold junction", 3200.0, 32767, 0.0, {}},
    };
    r.word = [](int64_t k, int c) {
      // The reference repeats each count for two sets while the thermocouple's counts cycle every
      // three, so equal thermocouple counts meet different references: sets 0 and 3 both have
      // 37000, against 32000 and 32010.
      if (c == 3) return static_cast<int>(32000 + 10 * (k / 2));  // 20 to 20.4 degC, each twice
      // The thermocouple's counts repeat under another reference count.
      if (c == 4) return static_cast<int>(37000 + 500 * (k % 3));
      // Supply, Pressure and Load rise by 97 counts per set and lie 1000 apart per channel, so
      // Load at set 1 is 35097.
      return static_cast<int>(33000 + 97 * k + 1000 * c);
    };
    EXPECT_EQ(TAVIO_CreateVelmontDataFile(r.path.c_str(), 0, 5, 100, 4), 0);
    Configure(r.channels);
    EXPECT_EQ(TAVIO_WriteHeader(), 0);
    WriteSets(r);
    EXPECT_EQ(TAVIO_CloseWriteFile(), 0);
    return r;
  }

  // VelmontEnhanced, fixed header, signed counts in two segments.
  Recording FixedEnhanced() {
    Recording r;
    r.path = Path("enhanced.dat");
    r.is_signed = true;
    r.rate = 50.0;
    // Three scans of five sets; a count that is not a multiple of five would leave the last scan
    // partly written.
    r.sets = 15;  // whole scans: the segmented layout is written scan by scan
    r.channels = {
        {"A", "V", "volts", "", 3200.0, 0, 0.0, {}},
        {"B", "mm", "linear", "", 3200.0, 0, 0.0, {-2.0, 10.0}},
        {"C", "V", "volts", "", 1600.0, 0, 0.125, {}},
    };
    // Set 0 of C is -3000 - 1400 = -4400, so the table checks signed reading of values below zero.
    r.word = [](int64_t k, int c) { return static_cast<int>(-3000 + 511 * k - 700 * c); };
    EXPECT_EQ(TAVIO_CreateDataFile("VelmontEnhanced", 1, r.path.c_str()), 0);
    TAVIO_SetChannelCount(3);
    TAVIO_SetClockRate(50);
    TAVIO_SetNumScanSamples(5);
    TAVIO_SetNumChannelsInScanSegment(0, 2);
    TAVIO_SetNumChannelsInScanSegment(1, 1);
    Configure(r.channels);
    EXPECT_EQ(TAVIO_WriteHeader(), 0);
    // Segmented layout: per scan, segment 0's sets of two words, then
    // segment 1's words.
    std::vector<uint16_t> scan;
    // Each scan writes 15 words: A and B of its five sets in pairs, then the five C words, as
    // segment 0 holds two channels and segment 1 one.
    for (int64_t first = 0; first < r.sets; first += 5) {
      scan.clear();
      for (int64_t k = first; k < first + 5; ++k) {
        scan.push_back(uint16_t(r.word(k, 0)));
        scan.push_back(uint16_t(r.word(k, 1)));
      }
      for (int64_t k = first; k < first + 5; ++k) scan.push_back(uint16_t(r.word(k, 2)));
      EXPECT_EQ(TAVIO_WriteBytes(scan.data(), static_cast<int>(scan.size() * 2)), 0);
    }
    EXPECT_EQ(TAVIO_CloseWriteFile(), 0);
    return r;
  }

  // A keyed header naming either layout; the channels take the defaults
  // (polynomial 0 + 1 x: EU = volts).
  Recording Keyed(const std::string& format) {
    // The two layouts differ only in where the 24-byte time stamp sits: once after the keys for
    // "VelmontEnhanced", before every scan of three sets for "Velmont".
    const bool enhanced = format == "VelmontEnhanced";
    Recording r;
    r.path = Path("keyed " + format + ".bin");
    r.rate = 200.0;
    r.sets = 9;
    r.channels = {{"Left", "V", "polynomial", "", 1000.0, 32768, 0.0, {0.0, 1.0}},
                  {"Right", "V", "polynomial", "", 500.0, 30000, 0.0, {0.0, 1.0}}};
    r.word = [](int64_t k, int c) { return static_cast<int>(31000 + 333 * k + 5 * c); };
    Bytes b;
    // The keyed header opens with these two values, written before the first key.
    b.U16(0x7FFF).U32(0x7FFFFFFF);
    b.Key("Format", Bytes().Text(format));
    b.Key("ChannelCount", Bytes().U16(2));
    b.Key("ScanNumSamples", Bytes().U32(3));
    b.Key("DataType", Bytes().U16(0));
    b.Key("ClockRate", Bytes().U32(200));
    b.Key("DataHeaderSize", Bytes().U32(enhanced ? 24 : 0));
    b.Key("ScanHeaderSize", Bytes().U32(enhanced ? 0 : 24));
    for (uint16_t ch = 1; ch <= 2; ++ch) {
      const Channel& c = r.channels[ch - 1];
      b.Key("ChannelName", Bytes().U16(ch).Text(c.name));
      b.Key("ChannelUnits", Bytes().U16(ch).Text(c.units));
      b.Key("CountsPerVolt", Bytes().U16(ch).F64(c.cpv));
      b.Key("OffsetCount", Bytes().U16(ch).U16(uint16_t(c.offset)));
    }
    // A zero byte where the next key's length byte would be follows the last key.
    b.U8(0);
    const auto stamp = Stamp(3, 4, 5, 6, 0);
    if (enhanced) b.Append(stamp);
    for (int64_t k = 0; k < r.sets; ++k) {
      // Scans start at sets 0, 3 and 6; only the first scan header carries the stamp, the later
      // ones are zero bytes.
      if (!enhanced && k % 3 == 0) b.Append(k == 0 ? stamp : std::vector<uint8_t>(24, 0));
      for (int c = 0; c < 2; ++c) b.U16(uint16_t(r.word(k, c)));
    }
    // Written byte by byte without the library, so the reader is tested on a header the library's
    // writer does not produce.
    std::ofstream(r.path, std::ios::binary).write(reinterpret_cast<const char*>(b.b.data()), b.b.size());
    return r;
  }

  // A KEPR container (no polynomial channels: those would need the sensor
  // file).
  Recording Kepr() {
    Recording r;
    r.path = Path("container.kepr");
    r.rate = 1000.0;
    r.sets = 20;
    r.channels = {{"Flow", "l/min", "linear", "", 2675.0, 32767, 0.0, {0.0, 1.0}},
                  {"Level", "V", "volts", "", 2675.0, 32767, 2.0, {}},
                  {"Speed", "rpm", "linear", "", 1000.0, 32767, 0.0, {0.0, 1.0}}};
    // Counts fall by 1234 per set and differ by 17 per channel: set 1 is 38766, 38783, 38800, the
    // row the replacement test expects.
    r.word = [](int64_t k, int c) { return static_cast<int>(40000 - 1234 * k + 17 * c); };
    EXPECT_EQ(TAVIO_CreateKEPRFile(r.path.c_str(), 0, 3, 1000.0), 0);
    Configure(r.channels);
    EXPECT_EQ(TAVIO_WriteHeader(), 0);
    WriteSets(r);
    EXPECT_EQ(TAVIO_CloseWriteFile(), 0);
    // A container keeps no coefficients: linear channels read back with
    // 0 + 1 x.
    return r;
  }

  fs::path dir_;
};

// ---- Text export: a table over every readable form ------------------------

TEST_F(TarvikExportTest, TextRowsOfEveryReadableForm) {
  // Each recording is written into the scratch folder before any export runs.
  const Recording recordings[] = {FixedVelmont(), FixedEnhanced(), Keyed("Velmont"), Keyed("VelmontEnhanced"),
                                  Kepr()};
  struct Case {
    int recording;
    int64_t first, last;
    std::vector<std::string> flags;
  };
  const Case cases[] = {
      {0, 1, 10, {"-X", "-E"}},  // the whole file, with its padded last scan
      {0, 3, 7, {}},             // counts without a header row
      {0, 10, 10, {"-E"}},       // one sample set, the last
      {1, 2, 12, {"-X", "-E"}},  // segments, signed counts
      {1, 4, 9, {}},
      {2, 1, 9, {"-X", "-E"}},  // keyed "Velmont"
      {3, 2, 8, {"-E"}},        // keyed "VelmontEnhanced"
      {3, 1, 9, {"-X"}},
      {4, 1, 20, {"-X", "-E"}},  // container
      {4, 11, 19, {}},
  };
  for (const Case& c : cases) {
    const Recording& r = recordings[c.recording];
    // The flags decide how each row is checked: EU values against ExpectedEu, raw counts against
    // the written words.
    const bool eu = std::find(c.flags.begin(), c.flags.end(), "-E") != c.flags.end();
    const bool header = std::find(c.flags.begin(), c.flags.end(), "-X") != c.flags.end();
    // Every case writes the same output name, so each run also replaces the previous case's file.
    const std::string out = Path("out.txt");
    std::vector<std::string> args = {
        "-F", r.path, "-S1", std::to_string(c.first), "-S2", std::to_string(c.last), "-O", out};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    SCOPED_TRACE(r.path + " " + std::to_string(c.first) + " to " + std::to_string(c.last) +
                 (eu ? " EU" : "") + (header ? " header" : ""));
    const ExportRun run = Export(args, dir_);
    ASSERT_EQ(run.status, 0) << run.err;
    // On success the program prints only the output path and a newline.
    EXPECT_EQ(run.out, out + "\n");
    std::vector<std::string> lines = Lines(Slurp(out));
    const size_t n = r.channels.size();
    if (header) {
      ASSERT_FALSE(lines.empty());
      std::string expected = "Time (s)";
      for (const Channel& ch : r.channels) expected += "\t" + ch.name + " (" + ch.units + ")";
      EXPECT_EQ(lines.front(), expected);
      lines.erase(lines.begin());
    }
    // The range is inclusive and 1-based: FIRST 3 to LAST 7 gives five rows for sets 2 to 6.
    ASSERT_EQ(static_cast<int64_t>(lines.size()), c.last - c.first + 1);
    // The values as the library reads them, to compare the texts exactly.
    ASSERT_EQ(TAVIO_ReadDataFile(r.path.c_str()), 0);
    for (size_t row = 0; row < lines.size(); ++row) {
      const int64_t k = c.first - 1 + static_cast<int64_t>(row);
      const auto fields = Fields(lines[row]);
      ASSERT_EQ(fields.size(), n + 1) << lines[row];
      // Compared exactly, so the printed time must hold enough digits for strtod to give back the
      // same double as k / rate; set 4 at 50 per second must read 0.08.
      EXPECT_EQ(std::strtod(fields[0].c_str(), nullptr), static_cast<double>(k) / r.rate)
          << "time of set " << k;
      for (size_t ch = 0; ch < n; ++ch) {
        const double value = std::strtod(fields[ch + 1].c_str(), nullptr);
        double library = 0.0;
        // The first argument is the mode the test passes for EU (2) or counts (0); exact equality
        // means the text loses no precision.
        ASSERT_EQ(TAVIO_GetSingleSampleExtended(eu ? 2 : 0, double(k), int(ch) + 1, &library), 0);
        EXPECT_EQ(value, library) << "set " << k << " channel " << ch + 1 << ": " << fields[ch + 1];
        if (eu) {
          const double expected = ExpectedEu(r, k, static_cast<int>(ch));
          // The tolerance is relative for large values and absolute 1e-9 below magnitude 1.
          EXPECT_NEAR(value, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
              << "set " << k << " channel " << ch + 1;
        } else {
          const int word = r.word(k, static_cast<int>(ch));
          // A signed recording reads the 16-bit word as int16_t, so 61136 becomes -4400; an
          // unsigned one keeps 0 to 65535.
          EXPECT_EQ(value, r.is_signed ? double(int16_t(word)) : double(uint16_t(word)))
              << "set " << k << " channel " << ch + 1;
        }
      }
    }
    // Closed before the next case opens another file, so each case starts the library from one
    // open reading file.
    TAVIO_CloseReadFile();
    EXPECT_TRUE(Leftovers().empty());
  }
}

// A "Velmont" recording whose third scan carries a time stamp of its own,
// 10 s after the first: the library's time restarts there, and so do the
// rows' times.
TEST_F(TarvikExportTest, TextTimesFollowALaterScanStamp) {
  // One channel at 100 sets per second with scans of four sets.
  const std::string path = Path("restart.bin");
  ASSERT_EQ(TAVIO_CreateVelmontDataFile(path.c_str(), 0, 1, 100, 4), 0);
  ASSERT_EQ(TAVIO_WriteHeader(), 0);
  // Twelve sets make three scans, each a 24-byte stamp and four 2-byte words.
  std::vector<uint16_t> words(12, 33000);
  ASSERT_EQ(TAVIO_WriteBytes(words.data(), 24), 0);
  ASSERT_EQ(TAVIO_CloseWriteFile(), 0);
  // Three blocks of a stamp and four words end the file.
  const auto size = fs::file_size(path);
  // 24 + 4 * 2 = 32 bytes per scan, so the first scan's stamp is at size - 96 and the third's at
  // size - 32.
  const auto block = 24 + 4 * 2;
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto first = Stamp(40, 23, 59, 55, 2500);
    // 23:59:55.25 on day 40 to 00:00:05.25 on day 41 is 10 s, so the later stamp also crosses a
    // day boundary.
    const auto third = Stamp(41, 0, 0, 5, 2500);
    f.seekp(static_cast<std::streamoff>(size - 3 * block));
    f.write(reinterpret_cast<const char*>(first.data()), 24);
    f.seekp(static_cast<std::streamoff>(size - block));
    f.write(reinterpret_cast<const char*>(third.data()), 24);
  }
  const std::string out = Path("times.txt");
  const ExportRun run = Export({"-F", path, "-S1", "2", "-S2", "12", "-O", out}, dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = Lines(Slurp(out));
  ASSERT_EQ(lines.size(), 11u);
  for (size_t row = 0; row < lines.size(); ++row) {
    const int k = static_cast<int>(row) + 1;
    // Rows are sets 1 to 11 (0-based); sets 8 to 11 lie in the third scan, so set 9 reads 10 + 1 /
    // 100 = 10.01 while set 7 reads 0.07.
    const double expected = k < 8 ? k / 100.0 : 10.0 + (k - 8) / 100.0;
    EXPECT_NEAR(std::strtod(lines[row].c_str(), nullptr), expected, 1e-9) << lines[row];
  }
}

// ---- Binary export: the library reads back the source's range --------------

TEST_F(TarvikExportTest, BinaryExportReadsBackAsTheSourceRange) {
  const Recording recordings[] = {FixedVelmont(), FixedEnhanced(), Kepr()};
  // Each range leaves out sets at one or both ends of its recording.
  const std::pair<int64_t, int64_t> ranges[] = {{3, 9}, {2, 12}, {5, 20}};
  for (int i = 0; i < 3; ++i) {
    const Recording& r = recordings[i];
    const auto [first, last] = ranges[i];
    SCOPED_TRACE(r.path);
    // The viewer's mode 0 passes -X and -E as well; they change nothing.
    const ExportRun run = Export(
        {"-F", r.path, "-S1", std::to_string(first), "-S2", std::to_string(last), "-X", "-E", "-B"}, dir_);
    ASSERT_EQ(run.status, 0) << run.err;
    // No -O: the default name is the source path up to its last dot, so "fixed velmont.bin" with 3
    // to 9 gives "fixed velmont_3-9.bin".
    const std::string stem = r.path.substr(0, r.path.rfind('.'));
    const std::string out = stem + "_" + std::to_string(first) + "-" + std::to_string(last) + ".bin";
    ASSERT_EQ(run.out, out + "\n");

    // The source's description and, for its range, counts and first time.
    ASSERT_EQ(TAVIO_ReadDataFile(r.path.c_str()), 0);
    int n = 0, data_type = 0;
    double rate = 0.0;
    TAVIO_GetChannelCount(&n);
    TAVIO_GetDataType(&data_type);
    TAVIO_GetClockRateEx(&rate);
    std::vector<std::string> texts;
    std::vector<double> numbers, counts;
    for (int ch = 1; ch <= n; ++ch) {
      char name[256], units[256], type[256];
      double cpv = 0.0, adder = 0.0, coeff = 0.0;
      unsigned short offset = 0;
      TAVIO_GetChannelName(ch, name);
      TAVIO_GetChannelUnits(ch, units);
      TAVIO_GetConversionType(ch, type);
      TAVIO_GetCountsPerVolt(ch, &cpv);
      TAVIO_GetOffsetCount(ch, &offset);
      TAVIO_GetManualEuAdder(ch, &adder);
      // Only the second coefficient is compared, the same one on both sides.
      TAVIO_GetPolynomialCoeff(ch, 2, &coeff);
      texts.insert(texts.end(), {name, units, type});
      numbers.insert(numbers.end(), {cpv, double(offset), adder, coeff});
    }
    // Counts are collected for 0-based sets FIRST - 1 to LAST - 1, which must equal the output's
    // sets 0 onward.
    for (int64_t k = first - 1; k < last; ++k) {
      for (int ch = 1; ch <= n; ++ch) {
        double v = 0.0;
        TAVIO_GetSingleSampleExtended(0, double(k), ch, &v);
        counts.push_back(v);
      }
    }
    double source_time = 0.0;
    TAVIO_SetSample(double(first - 1));
    // Some recordings give no time; the time check is then skipped, not failed.
    const bool timed = TAVIO_GetCurrentSampleTimeInSeconds(&source_time) == 0;
    TAVIO_CloseReadFile();

    ASSERT_EQ(TAVIO_ReadDataFile(out.c_str()), 0);
    int out_n = 0, out_type = 0, format = 0;
    double out_rate = 0.0, sets = 0.0;
    TAVIO_GetChannelCount(&out_n);
    TAVIO_GetDataType(&out_type);
    TAVIO_GetFormatType(&format);
    TAVIO_GetClockRateEx(&out_rate);
    TAVIO_GetSampleCount(&sets);
    // The expected format code matches the one the exporter passes for a "Velmont" recording.
    EXPECT_EQ(format, 1) << "a \"Velmont\" recording";
    EXPECT_EQ(out_n, n);
    EXPECT_EQ(out_type, data_type);
    EXPECT_EQ(out_rate, rate);
    // The sample count is a double in the library; the output holds exactly LAST - FIRST + 1 sets.
    EXPECT_EQ(sets, double(last - first + 1));
    std::vector<std::string> out_texts;
    std::vector<double> out_numbers, out_counts;
    for (int ch = 1; ch <= out_n; ++ch) {
      char name[256], units[256], type[256];
      double cpv = 0.0, adder = 0.0, coeff = 0.0;
      unsigned short offset = 0;
      TAVIO_GetChannelName(ch, name);
      TAVIO_GetChannelUnits(ch, units);
      TAVIO_GetConversionType(ch, type);
      TAVIO_GetCountsPerVolt(ch, &cpv);
      TAVIO_GetOffsetCount(ch, &offset);
      TAVIO_GetManualEuAdder(ch, &adder);
      TAVIO_GetPolynomialCoeff(ch, 2, &coeff);
      out_texts.insert(out_texts.end(), {name, units, type});
      out_numbers.insert(out_numbers.end(), {cpv, double(offset), adder, coeff});
    }
    for (double k = 0; k < sets; k += 1.0) {
      for (int ch = 1; ch <= out_n; ++ch) {
        double v = 0.0;
        TAVIO_GetSingleSampleExtended(0, k, ch, &v);
        out_counts.push_back(v);
      }
    }
    double out_time = 0.0;
    TAVIO_SetSample(0.0);
    TAVIO_GetCurrentSampleTimeInSeconds(&out_time);
    TAVIO_CloseReadFile();
    EXPECT_EQ(out_texts, texts);
    EXPECT_EQ(out_numbers, numbers);
    EXPECT_EQ(out_counts, counts);
    if (timed) {
      EXPECT_NEAR(out_time, source_time, 1e-6) << "the time of sample set FIRST";
    }
  }
  // Checked once after all three exports, which all write into the scratch folder.
  EXPECT_TRUE(Leftovers().empty());
}

// ---- Failures: a message, a status, and no output file ------------------------

TEST_F(TarvikExportTest, FailuresLeaveNoOutput) {
  // The recording every case reads; its bytes are compared after all cases to show no case wrote
  // to it.
  const Recording r = FixedVelmont();
  const std::string text = Path("notes.txt");
  std::ofstream(text) << "not a recording\n";
  // A folder whose name looks like a recording, used both as a source and as an output.
  fs::create_directories(Path("folder.bin"));
  const std::string kept = Path("kept.txt");
  std::ofstream(kept) << "an earlier export\n";

  struct Case {
    const char* name;
    std::vector<std::string> args;
    long size_limit;
    int status;
    std::string says;
    // Checked only when not empty; several cases have no default output name to check, or an
    // output that exists beforehand.
    std::string absent;  // a file that must not exist afterwards
  };
  // The default name for the whole of FixedVelmont as text, which the size-limited text case must
  // not leave behind.
  const std::string range_out = Path("fixed velmont_1-10.txt");
  const Case cases[] = {
      {"missing recording",
       {"-F", Path("missing.bin"), "-S1", "1", "-S2", "2"},
       0,
       1,
       "cannot read " + Path("missing.bin") + ": No such file or directory",
       Path("missing_1-2.txt")},
      {"a folder",
       {"-F", Path("folder.bin"), "-S1", "1", "-S2", "2"},
       0,
       1,
       "Is a directory",
       Path("folder_1-2.txt")},
      {"not a recording",
       {"-F", text, "-S1", "1", "-S2", "2"},
       0,
       1,
       "not a recorded data file or container",
       Path("notes_1-2.txt")},
      {"reversed",
       {"-F", r.path, "-S1", "5", "-S2", "3"},
       0,
       1,
       "sample sets 5 to 3 are reversed",
       Path("fixed velmont_5-3.txt")},
      {"before the first",
       {"-F", r.path, "-S1", "0", "-S2", "3"},
       0,
       1,
       "sample sets 0 to 3 lie outside " + r.path + ", which holds sample sets 1 to 10",
       Path("fixed velmont_0-3.txt")},
      {"past the last",
       {"-F", r.path, "-S1", "5", "-S2", "11", "-B"},
       0,
       1,
       "lie outside",
       Path("fixed velmont_5-11.bin")},
      {"the source itself",
       {"-F", r.path, "-S1", "1", "-S2", "3", "-O", r.path, "-B"},
       0,
       1,
       "is the recording itself",
       ""},
      {"no such folder",
       {"-F", r.path, "-S1", "1", "-S2", "3", "-O", Path("nowhere/x.txt")},
       0,
       1,
       "cannot create " + Path("nowhere/x.txt") + ": No such file or directory",
       Path("nowhere")},
      {"a file as folder",
       {"-F", r.path, "-S1", "1", "-S2", "3", "-O", text + "/x.txt"},
       0,
       1,
       "Not a directory",
       ""},
      {"output is a folder",
       {"-F", r.path, "-S1", "1", "-S2", "3", "-O", Path("folder.bin")},
       0,
       1,
       "it is a folder",
       ""},
      // A full disk: the file size limit stops the write part way.
      {"text, disk full",
       {"-F", r.path, "-S1", "1", "-S2", "10", "-E", "-X"},
       200,
       1,
       "File too large",
       range_out},
      {"binary, disk full",
       {"-F", r.path, "-S1", "1", "-S2", "10", "-B"},
       2000,
       1,
       "File too large",
       Path("fixed velmont_1-10.bin")},
      {"earlier output kept",
       {"-F", r.path, "-S1", "1", "-S2", "10", "-O", kept},
       100,
       1,
       "File too large",
       ""},
      // A wrong command line.
      {"no arguments", {}, 0, 2, "no recording given (-F PATH)\nUsage: TarvikExport.exe -F PATH", ""},
      {"no range", {"-F", r.path}, 0, 2, "no range of sample sets given", ""},
      {"unknown option", {"-F", r.path, "-S1", "1", "-S2", "2", "-Q"}, 0, 2, "unknown option \"-Q\"", ""},
      {"fraction", {"-F", r.path, "-S1", "1.5", "-S2", "2"}, 0, 2, "-S1 needs a whole sample-set number", ""},
      {"value missing", {"-F", r.path, "-S1", "1", "-S2"}, 0, 2, "option -S2 needs a value", ""},
      {"empty output",
       {"-F", r.path, "-S1", "1", "-S2", "2", "-O", ""},
       0,
       2,
       "option -O needs a file name",
       ""},
  };
  // Read before any case so the final comparison covers every run.
  const std::string source_before = Slurp(r.path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportRun run = Export(c.args, dir_, c.size_limit);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // A failure is one line; a wrong command line adds the usage.
    if (c.status == 1) {
      // Only status 1 is checked for a single line, since a usage mistake (status 2) prints the
      // usage after the message.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    }
    // The output path is printed only after a commit, so every failure leaves standard output
    // empty.
    EXPECT_EQ(run.out, "");
    if (!c.absent.empty()) {
      EXPECT_FALSE(fs::exists(c.absent)) << c.absent;
    }
    // Checked after every case, so a temporary file left by one case is reported for that case.
    EXPECT_TRUE(Leftovers().empty());
  }
  EXPECT_EQ(Slurp(r.path), source_before) << "the recording is never written";
  // The size limit of 100 bytes stops the write to the temporary file, so no rename happens and
  // the earlier file keeps its text.
  EXPECT_EQ(Slurp(kept), "an earlier export\n");
}

TEST_F(TarvikExportTest, HelpVersionAndReplacingAnEarlierExport) {
  const ExportRun help = Export({"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 succeeds only at the start, so this checks that the help begins with the
  // usage line.
  EXPECT_EQ(help.out.rfind("Usage: TarvikExport.exe -F PATH -S1 FIRST -S2 LAST [-X] [-E] [-B] [-O OUT]\n", 0),
            0u);
  const ExportRun version = Export({"--version"}, dir_);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("TarvikExport.exe (Orvela) ", 0), 0u);
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1);

  const Recording r = Kepr();
  const std::string out = Path("container_2-3.txt");
  // The earlier file is longer than the new export, so a file overwritten in place would keep its
  // tail; a replaced one holds just the new rows.
  std::ofstream(out) << "older and longer than the new export\n";
  // A mode different from what a new file would get, to show the replacement takes the earlier
  // file's permissions.
  chmod(out.c_str(), 0640);
  const ExportRun run = Export({"-F", r.path, "-S1", "2", "-S2", "3"}, dir_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, out + "\n");
  const auto lines = Lines(Slurp(out));
  ASSERT_EQ(lines.size(), 2u);
  // Set 1 of the container at 1000 sets per second: time 0.001 and the raw counts, as no -E was
  // given.
  EXPECT_EQ(lines[0], "0.001\t38766\t38783\t38800");
  struct stat info {};
  stat(out.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the earlier file's permissions are kept";
}

TEST(DefaultOutputPath, NameUpToItsLastDot) {
  struct Case {
    const char* source;
    bool binary;
    const char* expected;
  } cases[] = {
      {"run1.bin", false, "run1_101-200.txt"},
      {"/data/run1.bin", true, "/data/run1_101-200.bin"},
      {"/data/run.2024.bin", false, "/data/run.2024_101-200.txt"},
      {"work/run.v2/recording", false, "work/run.v2/recording_101-200.txt"},
      {"recording", true, "recording_101-200.bin"},
  };
  // Every case uses 101 to 200, so only the stem, the folder and the extension vary.
  for (const auto& c : cases)
    EXPECT_EQ(tarvik_export::DefaultOutputPath(c.source, 101, 200, c.binary), c.expected) << c.source;
}

}  // namespace
