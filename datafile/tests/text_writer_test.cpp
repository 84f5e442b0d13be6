// The text formats over a read description filled in the test: header block,
// rows with date, time and EU values, and their failures.
#include <cstdlib>
#include <ctime>

#include "writer_fixture.h"

namespace orvela::tavio::testing {
namespace {

class TextWriterTest : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    DataFileContext& rd = ReadContext();
    rd.format = kFormatVelmont;
    rd.description.channel_count = 2;
    rd.description.clock_period = 0.25;
    rd.cursor.time_base_seconds = 3.0;
    rd.cursor.time_base_index = 0.0;
    rd.cursor.current_index = 1.0;  // 3.25 seconds
    for (int i = 0; i < 2; ++i) {
      ChannelRecord& c = rd.description.channels[static_cast<std::size_t>(i)];
      std::snprintf(c.name, sizeof c.name, "In%d", i + 1);
      CopyText(c.units, i == 0 ? "V" : "bar");
      CopyText(c.conversion_text, i == 0 ? "volts" : "polynomial");
      c.conversion_code = i == 0 ? 0 : 2;
      c.counts_per_volt = 2675.0;
      c.offset_count = 32767;
      c.manual_eu_adder = 0.0;
      c.reference_index = -1;
      c.polynomial_order = static_cast<uint16_t>(i + 1);
      c.coefficients = i == 0 ? std::vector<double>{0.0, 1.0} : std::vector<double>{1.0, 2.0, 0.5};
      c.voltage_points = c.coefficients;
      c.eu_points = c.coefficients;
    }
  }
  std::string Text(const std::string& path) {
    const Bytes b = ReadWholeFile(path);
    return std::string(b.begin(), b.end());
  }
};

TEST_F(TextWriterTest, HeaderBlockDescribesTheReadChannels) {
  const std::string path = Path("d.txt");
  ASSERT_EQ(TAVIO_CreateDIZFile(path.c_str(), 0, 2, 12.5, 1), 0);
  ASSERT_EQ(TAVIO_WriteHeader(), 0);
  ASSERT_EQ(TAVIO_CloseWriteFile(), 0);
  EXPECT_EQ(Text(path),
            "12.500000\n"
            "\tChan 1\tChan 2\n"
            "\tIn1\tIn2\n"
            "\tV\tbar\n"
            "\tvolts\tpolynomial\n"
            "\t2675.000000\t2675.000000\n"
            "\t32767\t32767\n"
            "\t1\t2\n"
            "\t0.000000\t1.000000\n"
            "\t1.000000\t2.000000\n"
            "\t\t0.500000\n");
}

TEST_F(TextWriterTest, RowsCarryDateTimeAndEu) {
  const std::string path = Path("n.txt");
  ASSERT_EQ(TAVIO_CreateDIZFile(path.c_str(), 0, 2, 4.0, 0), 0);
  ASSERT_EQ(TAVIO_WriteHeader(), 0);
  EXPECT_EQ(Text(path), "") << "DIZ_NOHEADER starts empty";
  ByteBuilder set;
  set.U16(32767).U16(32767 + 2675 * 2);  // 0 V; 2 V -> 1 + 4 + 2
  ASSERT_EQ(TAVIO_WriteBytes(set.bytes.data(), 4), 0);
  ReadContext().cursor.current_index = 4.0;  // 4.00 seconds
  ASSERT_EQ(TAVIO_WriteBytes(set.bytes.data(), 5), 0);  // the odd byte is ignored
  ASSERT_EQ(TAVIO_CloseWriteFile(), 0);
  EXPECT_EQ(Text(path),
            "1970/1/1 0:0:3.250000\t0.000000\t7.000000\n"
            "1970/1/1 0:0:4.000000\t0.000000\t7.000000\n");
}

// A text file reads its words as signed or unsigned by the data type it was
// created with, never by what an earlier file was configured with.
TEST_F(TextWriterTest, WordsTakeTheSignednessTheFileWasCreatedWith) {
  struct Case {
    int earlier;  // data type of the file configured before
    int type;     // data type the text file is created with
    const char* format;
  };
  const Case cases[] = {
      {1, 0, "DIZ_NOHEADER"}, {1, 0, "DIZ"}, {0, 1, "DIZ_NOHEADER"}, {0, 1, "DIZ"},
      {1, 128, "DIZ"},        {0, 129, "DIZ_NOHEADER"},
  };
  const uint16_t words[] = {43467, 1000};  // 43467 is -22069 as a signed word
  for (const Case& c : cases) {
    const std::string what = std::string(c.format) + " created with " + std::to_string(c.type) + " after " +
                              std::to_string(c.earlier);
    ASSERT_EQ(TAVIO_CreateDataFile("Velmont", c.earlier, Path("earlier.dat").c_str()), 0);
    ASSERT_EQ(TAVIO_SetChannelCount(2), 0);
    const std::string path = Path("signed.txt");
    ASSERT_EQ(TAVIO_CreateDataFile(c.format, c.type, path.c_str()), 0) << what;
    ASSERT_EQ(TAVIO_SetChannelCount(2), 0);
    ASSERT_EQ(TAVIO_WriteHeader(), 0) << what;
    ByteBuilder set;
    set.U16(words[0]).U16(words[1]);
    ASSERT_EQ(TAVIO_WriteBytes(set.bytes.data(), 4), 0) << what;
    ASSERT_EQ(TAVIO_CloseWriteFile(), 0) << what;

    // Channel 1 is in volts, channel 2 the polynomial 1 + 2v + 0.5v^2.
    const bool is_signed = (c.type & 1) != 0;
    const double v0 = ((is_signed ? static_cast<int16_t>(words[0]) : words[0]) - 32767.0) / 2675.0;
    const double v1 = ((is_signed ? static_cast<int16_t>(words[1]) : words[1]) - 32767.0) / 2675.0;
    char row[256];
    std::snprintf(row, sizeof row, "1970/1/1 0:0:3.250000\t%lf\t%lf\n", v0, 1.0 + 2.0 * v1 + 0.5 * v1 * v1);
    const std::string text = Text(path);
    ASSERT_GE(text.size(), std::strlen(row)) << what;
    EXPECT_EQ(text.substr(text.size() - std::strlen(row)), row) << what;
  }
}

TEST_F(TextWriterTest, FailuresAreReported) {
  // More write channels than the read file has: the getters fail, items stop,
  // line ends go on.
  const std::string path = Path("f.txt");
  ASSERT_EQ(TAVIO_CreateDIZFile(path.c_str(), 0, 3, 1.0, 1), 0);
  EXPECT_EQ(TAVIO_WriteHeader(), TAVIO_E_TEXT_WRITE);
  EXPECT_EQ(TAVIO_WriteBytes("ab", 2), TAVIO_E_NOT_OPEN);
  EXPECT_EQ(Text(path), "1.000000\n\tChan 1\tChan 2\tChan 3\n\tIn1\tIn2\n\n\n\n\n\n");

  ASSERT_EQ(TAVIO_CreateDIZFile(Path("none/x.txt").c_str(), 0, 2, 1.0, 0), 0);
  EXPECT_EQ(TAVIO_WriteHeader(), TAVIO_E_TEXT_WRITE);

  // A row whose time is no date.
  ASSERT_EQ(TAVIO_CreateDIZFile(Path("t.txt").c_str(), 0, 2, 1.0, 0), 0);
  ASSERT_EQ(TAVIO_WriteHeader(), 0);
  ReadContext().cursor.time_base_seconds = 1e300;
  EXPECT_EQ(TAVIO_WriteBytes("abcd", 4), TAVIO_E_TEXT_WRITE);
  EXPECT_EQ(TAVIO_CloseWriteFile(), 0);
  ReadContext().cursor.time_base_seconds = 3.0;

  // A row whose channel the read file lacks.
  ASSERT_EQ(TAVIO_CreateDIZFile(Path("r.txt").c_str(), 0, 2, 1.0, 0), 0);
  ASSERT_EQ(TAVIO_WriteHeader(), 0);
  ReadContext().description.channel_count = 0;
  EXPECT_EQ(TAVIO_WriteBytes("abcd", 4), TAVIO_E_TEXT_WRITE);
  EXPECT_EQ(TAVIO_CloseWriteFile(), 0);

  if (std::filesystem::exists("/dev/full")) {
    ASSERT_EQ(TAVIO_CreateDIZFile("/dev/full", 0, 2, 1.0, 0), 0);
    ASSERT_EQ(TAVIO_WriteHeader(), 0);
    EXPECT_EQ(TAVIO_CloseWriteFile(), 0) << "nothing buffered, nothing lost";
    // The header is lost at its write or, when buffered, at the close.
    ASSERT_EQ(TAVIO_CreateDIZFile("/dev/full", 0, 2, 1.0, 1), 0);
    const int rc = TAVIO_WriteHeader();
    if (rc == 0) {
      EXPECT_EQ(TAVIO_CloseWriteFile(), TAVIO_E_CLOSE);
    } else {
      EXPECT_EQ(rc, TAVIO_E_TEXT_WRITE);
    }
  }
}

}  // namespace
}  // namespace orvela::tavio::testing
