// Python bindings of writing: orvela.create and Writer.
#include <climits>
#include <cstring>
#include <type_traits>
#include <memory>
#include <vector>

#include "bindings.h"
#include "module_error.h"
#include "writer.h"

namespace orvela::python {

namespace {

// Sample sets converted to the library's words per call of the writer.
constexpr int64_t kSetsPerPiece = 65536;

// Rejects bool first, because Python's bool is an int subclass and would otherwise pass the index
// check. After that it accepts a float, any object with __index__, or any object with __float__,
// and converts it to a double. For example, clock_rate=True raises TypeError "clock_rate must be a
// number, not bool".
double NumberOf(py::handle value, const char* what) {
  if (PyBool_Check(value.ptr()) || !(PyFloat_Check(value.ptr()) || PyIndex_Check(value.ptr()) ||
                                     py::hasattr(value, "__float__")))
    throw py::type_error(std::string(what) + " must be a number, not " +
                         py::str(value.get_type().attr("__name__")).cast<std::string>());
  return value.cast<double>();
}

// A str is iterable, so it is refused here; without this check each character would be tried as a
// number. Any other iterable is walked and each element is checked with the same label. An empty
// iterable gives an empty vector, which sets the option to an empty list rather than leaving it
// unset.
std::vector<double> NumbersOf(py::handle values, const char* what) {
  if (py::isinstance<py::str>(values)) throw py::type_error(std::string(what) + " must be a sequence of numbers");
  std::vector<double> numbers;
  for (const py::handle v : py::iter(values)) numbers.push_back(NumberOf(v, what));
  return numbers;
}

/*
 * SettingsOf --
 *   A channel's settings from a dict of the keys Channel.as_dict gives, or
 *   from a Channel itself; None values and missing keys keep the library's
 *   defaults.
 */
ChannelSettings SettingsOf(py::handle channel, size_t index) {
  // A dict is used as it is. Anything else must offer as_dict, and its result is read as the same
  // set of keys.
  py::dict fields;
  if (py::isinstance<py::dict>(channel)) {
    fields = py::reinterpret_borrow<py::dict>(channel);
  } else if (py::hasattr(channel, "as_dict")) {
    fields = channel.attr("as_dict")();
  } else {
    throw py::type_error("channel " + std::to_string(index + 1) + " must be a dict or a Channel");
  }
  ChannelSettings s;
  const std::string where = "channel " + std::to_string(index + 1) + ": ";
  // Keys are matched by their str form. Values that are None are skipped before the key is looked
  // at, so the library default stays in place.
  for (const auto& [key_handle, value] : fields) {
    const std::string key = py::str(key_handle).cast<std::string>();
    const std::string what = where + key;
    if (value.is_none()) continue;
    // The number key only checks the entry's position and sets nothing. The entry at index 2 must
    // have number 3 (or None), because a channel cannot be renumbered by its place in the list.
    if (key == "number") {
      if (!IsInteger(value) || IntegerOf(value) != static_cast<long long>(index) + 1)
        throw py::value_error(where + "its number must be its place in the list, " + std::to_string(index + 1));
    } else if (key == "name") {
      s.name = TextFromPython(value, what.c_str());
    } else if (key == "units") {
      s.units = TextFromPython(value, what.c_str());
    } else if (key == "conversion_type") {
      s.conversion_type = TextFromPython(value, what.c_str());
    } else if (key == "reference") {
      s.reference = TextFromPython(value, what.c_str());
    } else if (key == "counts_per_volt") {
      s.counts_per_volt = NumberOf(value, what.c_str());
    } else if (key == "offset_count") {
      // Only a true integer is taken here, unlike the other numeric fields, which accept any
      // number.
      if (!IsInteger(value)) throw py::type_error(what + " must be an integer");
      s.offset_count = IntegerOf(value);
    } else if (key == "adder") {
      s.adder = NumberOf(value, what.c_str());
    } else if (key == "shunt_cal_factor") {
      s.shunt_cal_factor = NumberOf(value, what.c_str());
    } else if (key == "gauge_factor") {
      s.gauge_factor = NumberOf(value, what.c_str());
    } else if (key == "polynomial") {
      s.polynomial = NumbersOf(value, what.c_str());
    } else if (key == "voltage_points") {
      s.voltage_points = NumbersOf(value, what.c_str());
    } else if (key == "eu_points") {
      s.eu_points = NumbersOf(value, what.c_str());
    } else {
      // The message lists every accepted key, so a misspelt key is easy to find.
      throw py::value_error(where + "unknown setting '" + key +
                            "' (name, units, conversion_type, reference, counts_per_volt, offset_count, adder, "
                            "shunt_cal_factor, gauge_factor, polynomial, voltage_points, eu_points)");
    }
  }
  return s;
}

// Words of `sets` rows of a 2-D integer array of element type T, from row
// `first`, checked against the range of the recording's data type.
template <typename T>
void WordsOf(const py::array& counts, int64_t first, int64_t sets, bool is_signed, std::vector<uint8_t>* words) {
  // Elements are read through the byte strides and copied out with memcpy. This lets sliced or
  // transposed arrays work without a contiguous copy and without unaligned reads. Element j of row
  // r sits at base + r*strides(0) + j*strides(1).
  const auto* base = static_cast<const char*>(counts.data());
  const py::ssize_t row_stride = counts.strides(0);
  const py::ssize_t column_stride = counts.strides(1);
  const auto columns = static_cast<int64_t>(counts.shape(1));
  const long long low = is_signed ? -32768 : 0;
  const long long high = is_signed ? 32767 : 65535;
  // The buffer holds two bytes per channel per set. It is resized for each piece, so its capacity
  // comes from the largest piece.
  words->resize(static_cast<size_t>(sets * columns * 2));
  uint8_t* out = words->data();
  for (int64_t i = 0; i < sets; ++i) {
    const char* row = base + (first + i) * row_stride;
    for (int64_t j = 0; j < columns; ++j) {
      T value;
      std::memcpy(&value, row + j * column_stride, sizeof value);
      bool in_range = false;
      // Signed types are checked against both bounds. An unsigned type cannot be below low, so it
      // is only compared with high, widened to unsigned long long to avoid mixed-sign comparison.
      // For example, a uint32 value of 70000 in an unsigned recording fails, reported as set
      // first+i counted from 0 and channel j+1 counted from 1.
      if constexpr (std::is_signed_v<T>) {
        in_range = value >= low && value <= high;
      } else {
        in_range = static_cast<unsigned long long>(value) <= static_cast<unsigned long long>(high);
      }
      if (!in_range)
        throw py::value_error("counts of a" + std::string(is_signed ? " signed" : "n unsigned") + " recording are " +
                              std::to_string(low) + " to " + std::to_string(high) + "; sample set " +
                              std::to_string(first + i) + " of channel " + std::to_string(j + 1) + " holds " +
                              std::to_string(value));
      // The 16-bit pattern is stored low byte first. The signed count -1 becomes 0xFFFF, giving
      // bytes FF FF, and 32767 gives bytes FF 7F.
      const auto word = static_cast<uint16_t>(value);
      *out++ = static_cast<uint8_t>(word);
      *out++ = static_cast<uint8_t>(word >> 8);
    }
  }
}

using WordsFn = void (*)(const py::array&, int64_t, int64_t, bool, std::vector<uint8_t>*);

// The converter of an integer array's element type.
WordsFn WordsFnOf(const py::array& counts) {
  // Only exact matches of the eight fixed-width integer types get a converter; any other integer
  // dtype gets nullptr. The array has already been brought to native byte order, so these
  // comparisons are against native types.
  const py::dtype t = counts.dtype();
  if (t.equal(py::dtype::of<int8_t>())) return WordsOf<int8_t>;
  if (t.equal(py::dtype::of<uint8_t>())) return WordsOf<uint8_t>;
  if (t.equal(py::dtype::of<int16_t>())) return WordsOf<int16_t>;
  if (t.equal(py::dtype::of<uint16_t>())) return WordsOf<uint16_t>;
  if (t.equal(py::dtype::of<int32_t>())) return WordsOf<int32_t>;
  if (t.equal(py::dtype::of<uint32_t>())) return WordsOf<uint32_t>;
  if (t.equal(py::dtype::of<int64_t>())) return WordsOf<int64_t>;
  if (t.equal(py::dtype::of<uint64_t>())) return WordsOf<uint64_t>;
  return nullptr;
}

// Pairs the core writer with the recording's signedness, which Write needs for range checks and
// which the core Writer does not report.
class PyWriter {
 public:
  explicit PyWriter(std::unique_ptr<Writer> core, bool is_signed) : core_(std::move(core)), is_signed_(is_signed) {}

  /*
   * Write --
   *   Appends the sample sets of an (n, channels) integer array: every value
   *   must fit the recording's 16-bit data type.
   */
  void Write(py::object values) {
    // ensure turns lists and other array-likes into an array. For example, [[32767, 32767]]
    // becomes a 2-D integer array.
    py::array counts = py::array::ensure(values);
    if (!counts) throw py::type_error("counts must be an array of integers");
    // Only signed ('i') and unsigned ('u') integer kinds are accepted. Bool arrays ('b') and float
    // arrays ('f') are refused even when their values are whole.
    const char kind = counts.dtype().kind();
    if (kind != 'i' && kind != 'u')
      throw py::type_error("counts must be an array of integers, not of " + py::str(counts.dtype()).cast<std::string>());
    // The array must be exactly two-dimensional, so a 1-D array is refused even for a one-channel
    // recording.
    if (counts.ndim() != 2 || counts.shape(1) != core_->ChannelCount())
      throw py::value_error("counts must have the shape (sample sets, " + std::to_string(core_->ChannelCount()) +
                            "), not " + py::str(py::tuple(counts.attr("shape"))).cast<std::string>());
    // A non-native byte order is converted into a native copy; otherwise memcpy into T would read
    // swapped values.
    if (!counts.dtype().attr("isnative").cast<bool>())
      counts = counts.attr("astype")(counts.dtype().attr("newbyteorder")("="));
    const WordsFn words_of = WordsFnOf(counts);
    if (words_of == nullptr) throw py::type_error("unsupported integer type " + py::str(counts.dtype()).cast<std::string>());
    const auto sets = static_cast<int64_t>(counts.shape(0));
    std::vector<uint8_t> words;
    // The GIL is released only after every Python-level check and conversion of the array is done.
    // The array stays referenced by counts for the whole loop.
    py::gil_scoped_release unlocked;
    // Sets are converted and written a piece at a time to bound the buffer. For example, 150000
    // sets go out as 65536, 65536 and 18928. A bad count in the third piece leaves the first two
    // pieces already written.
    for (int64_t first = 0; first < sets; first += kSetsPerPiece) {
      const int64_t piece = std::min(kSetsPerPiece, sets - first);
      words_of(counts, first, piece, is_signed_, &words);
      core_->Write(words.data(), piece);
    }
  }

  // Exposes the core writer so the bound properties and close can reach its state.
  Writer& Core() { return *core_; }
  bool IsSigned() const { return is_signed_; }

 private:
  std::unique_ptr<Writer> core_;
  bool is_signed_;
};

constexpr const char* kCreateDoc = R"doc(Create a recording to write.

Configures the data file library's writer and writes the header at once;
:meth:`Writer.write` then appends sample sets and :meth:`Writer.close`
finishes the file.  The library writes one file at a time, so one Writer may
be open.

Parameters
----------
path : str or os.PathLike
    The file to write (replaced when it exists; at most 255 bytes).
format : str
    "Velmont" (a time stamp per scan), "VelmontEnhanced" (one time stamp)
    or "KEPR" (container), without regard to case.  The channels of a scan
    are written side by side (one segment).  Text output ("DIZ") is made by
    :func:`translate`.
channels : list of dict or Channel
    One entry per channel (1 to 128), channel 1 first.  A dict takes the
    keys ``name``, ``units``, ``conversion_type``, ``reference`` (name of
    the thermocouple reference channel), ``counts_per_volt``,
    ``offset_count``, ``adder``, ``shunt_cal_factor``, ``gauge_factor``,
    ``polynomial`` (coefficients in ascending powers; at most 10 in a
    recorded data file), ``voltage_points`` and ``eu_points``; a missing key
    or None keeps the library's default (named "Ch1", "Ch2", ..., units
    "Volts", type "Polynomial" of EU = volts, 2675.0 counts per volt and
    offset 32767, or 3200.0 and 0 for signed data).  A Channel of a
    recording being read gives all of its settings.  KEPR containers record
    no polynomials: their polynomial channels take theirs, when read, from
    the calibration data set named by their units.
clock_rate : float
    Sample sets per second (Hz).  Recorded data files keep it rounded up to
    a whole number.
data_type : {"unsigned", "signed"}, optional
    How the 16-bit counts are recorded; KEPR containers are unsigned.
samples_per_scan : int, optional
    Sample sets per scan of the recorded data files; by default one second
    of samples, fewer when a scan would not fit the block readers hold.

Returns
-------
Writer
    The open writer (a context manager).

Raises
------
ValueError
    For settings the library refuses, with its code in the ``code``
    attribute (214 unknown format, 210 too many channels, 217 unknown
    conversion type, ...), and for counts, sizes and types out of range.
OSError
    When the file cannot be created.
RuntimeError
    While another Writer is open.

Examples
--------
>>> import numpy as np
>>> channels = [{"name": "Load", "units": "kN", "conversion_type": "linear",
...              "polynomial": [-1.0, 5.0]}]
>>> with orvela.create("load.bin", "Velmont", channels, 1000.0) as w:
...     w.write(np.full((5000, 1), 32767))
)doc";

constexpr const char* kWriterDoc = R"doc(A recording being written (returned by :func:`create`).

Examples
--------
>>> with orvela.create("x.kepr", "KEPR", [{}, {}], 100.0) as w:
...     w.write([[32767, 32767], [33000, 32500]])
...     w.sample_count
2
)doc";

constexpr const char* kWriteDoc = R"doc(Append sample sets.

Parameters
----------
counts : array_like of int
    Shape (sample sets, channels): counts of the recording's data type,
    0 to 65535 (unsigned) or -32768 to 32767 (signed).

Raises
------
ValueError
    For a wrong shape, a count out of range (nothing of the array is written
    from the first such set on) or a closed writer.
TypeError
    For values that are not integers.
OSError
    When the library cannot write the file.
)doc";

}  // namespace

void BindWriter(py::module_& m) {
  // Setting __module__ makes Python show the class as orvela.Writer.
  py::class_<PyWriter> writer(m, "Writer", kWriterDoc);
  writer.attr("__module__") = "orvela";
  writer.def("write", &PyWriter::Write, kWriteDoc, py::arg("counts"))
      .def(
          "close", [](PyWriter& w) { w.Core().Close(); },
          "Finish the file.\n\nAn incomplete last scan of a recorded data file is padded with zero-volt sets, which "
          "readers do not count.  Closing again does nothing.\n\nRaises\n------\nOSError\n    When the library "
          "cannot finish the file.")
      .def_property_readonly("path", [](PyWriter& w) { return TextToPython(w.Core().Path().c_str()); },
                             "str: The file being written.")
      .def_property_readonly("format", [](PyWriter& w) { return w.Core().Format(); },
                             "str: \"Velmont\", \"VelmontEnhanced\" or \"KEPR\".")
      .def_property_readonly("channel_count", [](PyWriter& w) { return w.Core().ChannelCount(); },
                             "int: Number of channels.")
      .def_property_readonly("data_type", [](PyWriter& w) { return w.IsSigned() ? "signed" : "unsigned"; },
                             "str: \"unsigned\" or \"signed\".")
      .def_property_readonly(
          "samples_per_scan",
          [](PyWriter& w) {
            // A count of zero or less is shown as None, which is what recordings without scans
            // (containers) report.
            return w.Core().SamplesPerScan() > 0 ? py::object(py::int_(w.Core().SamplesPerScan())) : py::object(py::none());
          },
          "int or None: Sample sets per scan; None for containers.")
      .def_property_readonly("sample_count", [](PyWriter& w) { return w.Core().SetsWritten(); },
                             "int: Sample sets written so far.")
      .def_property_readonly("closed", [](PyWriter& w) { return w.Core().IsClosed(); },
                             "bool: True once the writer is closed.")
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](PyWriter& w, py::args) {
        // Closes whether or not the with block raised. Returning false lets any exception from the
        // block propagate.
        w.Core().Close();
        return false;
      })
      .def("__repr__", [](PyWriter& w) {
        // For example: <closed orvela.Writer 'x.kepr' KEPR, 2 channels, 2 sample sets written>.
        return py::str("<{}orvela.Writer {!r} {}, {} channels, {} sample sets written>")
            .format(w.Core().IsClosed() ? "closed " : "", TextToPython(w.Core().Path().c_str()), w.Core().Format(),
                    w.Core().ChannelCount(), w.Core().SetsWritten());
      });

  m.def(
      "create",
      [](py::object path, py::object format, py::object channels, py::object clock_rate, py::object data_type,
         py::object samples_per_scan) {
        // Every argument is converted and checked before any file is touched, so a bad argument
        // raises without creating or replacing the file.
        WriterSettings s;
        s.path = PathFromPython(path);
        s.format = TextFromPython(format, "format");
        s.clock_rate = NumberOf(clock_rate, "clock_rate");
        // Only the exact lowercase strings "unsigned" and "signed" are accepted; any other value,
        // including None, raises ValueError.
        if (py::isinstance<py::str>(data_type) && data_type.cast<std::string>() == "unsigned") {
          s.is_signed = false;
        } else if (py::isinstance<py::str>(data_type) && data_type.cast<std::string>() == "signed") {
          s.is_signed = true;
        } else {
          throw py::value_error("data_type must be \"unsigned\" or \"signed\", not " + py::repr(data_type).cast<std::string>());
        }
        // None leaves the option unset, so the library picks the scan size.
        if (!samples_per_scan.is_none()) {
          if (!IsInteger(samples_per_scan)) throw py::type_error("samples_per_scan must be an integer");
          s.samples_per_scan = IntegerOf(samples_per_scan);
        }
        // A dict or str is refused because iterating it would give keys or characters instead of
        // channel entries.
        if (py::isinstance<py::dict>(channels) || py::isinstance<py::str>(channels))
          throw py::type_error("channels must be a list of dicts or Channels");
        size_t index = 0;
        // Channels are numbered by position. SettingsOf gets the 0-based index and reports it as
        // index+1.
        for (const py::handle channel : py::iter(channels)) s.channels.push_back(SettingsOf(channel, index++));
        std::unique_ptr<Writer> core;
        {
          // The GIL is released only around Create, once every Python object has been turned into
          // plain settings.
          py::gil_scoped_release unlocked;
          core = Writer::Create(s);
        }
        // The signedness goes with the writer so that later writes check counts against the same
        // range.
        return PyWriter(std::move(core), s.is_signed);
      },
      kCreateDoc, py::arg("path"), py::arg("format"), py::arg("channels"), py::arg("clock_rate"),
      py::arg("data_type") = "unsigned", py::arg("samples_per_scan") = py::none());
}

}  // namespace orvela::python
