// Python bindings of reading: orvela.open, Recording, Channel and the
// iterator of Recording.chunks.
#include <memory>
#include <vector>

#include "bindings.h"
#include "module_error.h"
#include "recording.h"
#include "tavio_codes.h"

namespace orvela::python {

namespace {

// One channel's description, as the library read it from the header.
struct ChannelInfo {
  // number is 1-based: the PyRecording constructor passes c + 1 for the channel at index c.
  int number = 0;
  // These are converted to Python strings once, when the PyRecording is built, so reading them
  // later does no conversion.
  py::str name, units, conversion_type;
  // An object rather than a str, because it holds None when the header has no reference text.
  py::object reference;
  double counts_per_volt = 0.0;
  int offset_count = 0;
  double adder = 0.0;
  double shunt_cal_factor = 1.0;
  double gauge_factor = 1.0;
  // Tuples cannot be changed in place, so these read-only attributes cannot be altered through
  // them either; DictOf hands out lists instead.
  py::tuple polynomial, voltage_points, eu_points;
};

// Copies each double into a new Python float; an empty vector gives the empty tuple.
py::tuple TupleOf(const std::vector<double>& values) {
  py::tuple tuple(values.size());
  for (size_t i = 0; i < values.size(); ++i) tuple[i] = py::float_(values[i]);
  return tuple;
}

// The caller computes number from the record's index; the record only fills the remaining fields.
ChannelInfo InfoOf(const tavio::ChannelRecord& rec, int number) {
  ChannelInfo info;
  info.number = number;
  info.name = TextToPython(rec.name);
  info.units = TextToPython(rec.units);
  info.conversion_type = TextToPython(rec.conversion_text);
  // An empty reference text, whose first character is NUL, becomes None. Both branches are wrapped
  // in py::object so the conditional has one type.
  info.reference = rec.tc_ref_text[0] == '\0' ? py::object(py::none()) : py::object(TextToPython(rec.tc_ref_text));
  info.counts_per_volt = rec.counts_per_volt;
  info.offset_count = rec.offset_count;
  info.adder = rec.manual_eu_adder;
  info.shunt_cal_factor = rec.shunt_cal_factor;
  info.gauge_factor = rec.gauge_factor;
  // The arrays hold polynomial order + 1 values (the getters' range).
  const auto values = [&rec](const std::vector<double>& all) {
    // Keeps the first polynomial_order + 1 values, but never more than the vector holds: order 3
    // with 10 stored values keeps 4, and with 2 stored values keeps 2. An order of -1 wraps to 0
    // through the size_t cast, giving an empty tuple.
    const size_t n = std::min<size_t>(all.size(), static_cast<size_t>(rec.polynomial_order) + 1);
    return TupleOf(std::vector<double>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)));
  };
  // The same limit applies to all three arrays, so a channel's coefficients and calibration points
  // are clipped alike.
  info.polynomial = values(rec.coefficients);
  info.voltage_points = values(rec.voltage_points);
  info.eu_points = values(rec.eu_points);
  return info;
}

// Keys use the Python attribute names (adder, not manual_eu_adder) and leave out number; the
// tuples become new lists, so the dict can be edited freely.
py::dict DictOf(const ChannelInfo& c) {
  py::dict d;
  d["name"] = c.name;
  d["units"] = c.units;
  d["conversion_type"] = c.conversion_type;
  d["reference"] = c.reference;
  d["counts_per_volt"] = c.counts_per_volt;
  d["offset_count"] = c.offset_count;
  d["adder"] = c.adder;
  d["shunt_cal_factor"] = c.shunt_cal_factor;
  d["gauge_factor"] = c.gauge_factor;
  d["polynomial"] = py::list(c.polynomial);
  d["voltage_points"] = py::list(c.voltage_points);
  d["eu_points"] = py::list(c.eu_points);
  return d;
}

// 1 and 3 share a name, as do 2 and 4, since the keyed-header forms differ only in format_code.
// Any other code, 5 included, is reported as KEPR.
const char* FormatName(int code) {
  switch (code) {
    case 1:
    case 3:
      return "Velmont";
    case 2:
    case 4:
      return "VelmontEnhanced";
    default:
      return "KEPR";
  }
}

// Only the exact lowercase texts are accepted, so "EU" is refused. A value that is not a str, such
// as None or 1, skips the comparisons and reaches the same ValueError, whose message shows its
// repr.
ValueKind KindOf(py::handle kind) {
  if (py::isinstance<py::str>(kind)) {
    const std::string text = kind.cast<std::string>();
    if (text == "counts") return ValueKind::kCounts;
    if (text == "volts") return ValueKind::kVolts;
    if (text == "eu") return ValueKind::kEu;
  }
  throw py::value_error("kind must be \"counts\", \"volts\" or \"eu\", not " + py::repr(kind).cast<std::string>());
}

// A recording as Python sees it: the open file and its channel objects.
class PyRecording {
 public:
  // Builds every Channel object here, once. Close touches only the file descriptor, so the
  // description and this list stay valid after the recording is closed.
  explicit PyRecording(std::shared_ptr<Recording> core) : core_(std::move(core)) {
    const tavio::FileDescription& d = core_->Description();
    py::list channels;
    for (int c = 0; c < d.channel_count; ++c) channels.append(py::cast(InfoOf(d.channels[static_cast<size_t>(c)], c + 1)));
    channels_ = std::move(channels);
  }

  const std::shared_ptr<Recording>& Core() const { return core_; }
  // Returns a new list of the same Channel objects, so a caller that appends to it or reorders it
  // leaves channels_ unchanged.
  py::list Channels() const { return py::list(channels_); }

  /*
   * Select --
   *   The 0-based channels a `channels` argument names: all for None, else a
   *   number from 1 or a name, or a sequence of them, in the order given.
   */
  std::vector<int> Select(py::handle channels) const {
    const int n = core_->ChannelCount();
    std::vector<int> selected;
    // None selects every channel in file order: 0 .. ChannelCount - 1.
    if (channels.is_none()) {
      for (int c = 0; c < n; ++c) selected.push_back(c);
      return selected;
    }
    // str and bytes are iterable but name one channel, so they are caught before the sequence
    // case. Iterating b"Load" would otherwise give four integers.
    if (IsInteger(channels) || py::isinstance<py::str>(channels) || py::isinstance<py::bytes>(channels)) {
      selected.push_back(One(channels));
      return selected;
    }
    if (!py::isinstance<py::iterable>(channels)) One(channels);  // raises the TypeError of a single wrong value
    // Each item goes through One, so order and repeats are kept: [2, 1, 2] gives {1, 0, 1}, three
    // columns. An empty sequence selects no columns.
    for (const py::handle item : py::iter(channels)) selected.push_back(One(item));
    return selected;
  }

  py::array Read(ValueKind kind, py::handle start, py::handle stop, py::handle channels) const {
    // first and end bound the half-open range of sample sets; end - first is the row count passed
    // on.
    const auto [first, end] = SliceRange(start, stop, core_->SampleCount());
    return ReadRange(kind, first, end - first, Select(channels));
  }

  py::array ReadRange(ValueKind kind, int64_t first, int64_t count, const std::vector<int>& selected) const {
    // rows × selected columns, row-major: the layout ReadCounts and ReadValues fill.
    const std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(count), static_cast<py::ssize_t>(selected.size())};
    // Counts go into an int32 array, volts and EU into float64. The array is created and its
    // pointer taken while the GIL is held, because creating a NumPy array needs it.
    if (kind == ValueKind::kCounts) {
      py::array_t<int32_t> out(shape);
      int32_t* data = out.mutable_data();
      // The GIL is released only around the read, so other Python threads run while the file is
      // read. If the read throws, the guard's destructor takes the GIL back before the exception
      // leaves.
      py::gil_scoped_release unlocked;
      core_->ReadCounts(first, count, selected, data);
      return out;
    }
    py::array_t<double> out(shape);
    double* data = out.mutable_data();
    py::gil_scoped_release unlocked;
    core_->ReadValues(kind, first, count, selected, data);
    return out;
  }

  py::array Times(py::handle start, py::handle stop) const {
    const auto [first, end] = SliceRange(start, stop, core_->SampleCount());
    // One float64 per sample set: times take no channel selection, because ReadTimes gives one
    // time per sample set.
    py::array_t<double> out(static_cast<py::ssize_t>(end - first));
    double* data = out.mutable_data();
    py::gil_scoped_release unlocked;
    // ReadTimes is not const, but it can be called from this const method because core_ points to
    // a non-const Recording.
    core_->ReadTimes(first, end - first, data);
    return out;
  }

 private:
  // Maps one selector to a 0-based index. An integer n in 1 .. ChannelCount gives n - 1, so 3
  // gives 2; 0, a negative or a value above the count raises IndexError carrying TAVIO_E_CHANNEL.
  int One(py::handle item) const {
    const int n = core_->ChannelCount();
    if (IsInteger(item)) {
      const auto number = IntegerOf(item);
      if (number < 1 || number > n)
        throw ModuleError(ErrorKind::kIndex, "channel " + std::to_string(number) + " is not within 1 to " +
                                                 std::to_string(n) + " (" + LibraryReason(TAVIO_E_CHANNEL) + ")",
                          TAVIO_E_CHANNEL);
      // The range check above runs on the unnarrowed value, before the cast to int.
      return static_cast<int>(number) - 1;
    }
    // Anything other than an integer, str or bytes is a TypeError naming its type, e.g. 1.5 gives
    // "not by float".
    if (!py::isinstance<py::str>(item) && !py::isinstance<py::bytes>(item))
      throw py::type_error("channels are selected by number (from 1) or name, not by " +
                           py::str(item.get_type().attr("__name__")).cast<std::string>());
    const std::string name = TextFromPython(item, "a channel name");
    int found = -1;
    const tavio::FileDescription& d = core_->Description();
    // Compares the name exactly with every channel's name. The loop continues after the first
    // match, so a second channel with the same name raises ValueError instead of one of them being
    // picked.
    for (int c = 0; c < n; ++c) {
      if (name != d.channels[static_cast<size_t>(c)].name) continue;
      if (found >= 0)
        throw py::value_error("channels " + std::to_string(found + 1) + " and " + std::to_string(c + 1) +
                              " are both named '" + name + "': select them by number");
      found = c;
    }
    // No match raises KeyError, with no library code.
    if (found < 0) throw ModuleError(ErrorKind::kKey, "no channel is named '" + name + "'");
    return found;
  }

  // Shared with every ChunkIterator through the shared_ptr to this PyRecording, so the file stays
  // open for an iterator after the Python Recording object is dropped, until Close.
  std::shared_ptr<Recording> core_;
  // Built once; Channels returns copies of this list.
  py::list channels_;
};

// The iterator Recording.chunks returns.
class ChunkIterator {
 public:
  // [next, end) is the part still to be read; chunks checks that size is at least 1 before
  // constructing the iterator.
  ChunkIterator(std::shared_ptr<PyRecording> recording, ValueKind kind, std::vector<int> channels, int64_t size,
                int64_t next, int64_t end)
      : recording_(std::move(recording)), kind_(kind), channels_(std::move(channels)), size_(size), next_(next), end_(end) {}

  // Each step reads min(size, end - next) sample sets from next. With size 4 over [0, 10) the
  // steps give (0, 4 rows), (4, 4 rows), (8, 2 rows), then StopIteration.
  py::tuple Next() {
    if (next_ >= end_) throw py::stop_iteration();
    const int64_t first = next_;
    const int64_t count = std::min(size_, end_ - first);
    py::array values = recording_->ReadRange(kind_, first, count, channels_);
    // next_ moves on only after the read returned, so a read that throws leaves the iterator on
    // the same piece and a later next() tries it again.
    next_ = first + count;
    return py::make_tuple(first, values);
  }

 private:
  // Holds the PyRecording rather than just the Recording, because ReadRange is a PyRecording
  // method.
  std::shared_ptr<PyRecording> recording_;
  ValueKind kind_;
  // Resolved when chunks is called, so names are looked up and checked before iteration starts.
  std::vector<int> channels_;
  int64_t size_;
  int64_t next_;
  int64_t end_;
};

constexpr const char* kOpenDoc = R"doc(Open a recording for reading.

Reads the header of a recorded data file ("Velmont" or "VelmontEnhanced",
fixed or keyed header, any layout of segments, analogue or digital) or of a
KEPR container with the data file library's own reader.  Polynomial channels
of a container take their polynomial from the calibration data set of the
default sensor file that their calibration set name names.

Parameters
----------
path : str or os.PathLike
    The file to read.

Returns
-------
Recording
    The open recording; use it as a context manager or call
    :meth:`Recording.close`.

Raises
------
OSError
    When the file does not exist, cannot be opened, is not a regular file,
    or is a container and the container library cannot be loaded
    (``FileNotFoundError``, ``PermissionError``, ... by the system's
    reason).
ValueError
    When the library cannot read the file as a recording.  Both carry the
    library's result code in their ``code`` attribute (200 for a file that
    cannot be read, 212 for a keyed header naming an unknown format) and its
    meaning in the message.

Examples
--------
>>> with orvela.open("run1.bin") as rec:
...     print(rec.format, rec.channel_count, rec.sample_count)
Velmont 16 300000
)doc";

// The claim that reads run without the interpreter lock rests on the gil_scoped_release in
// ReadRange and Times.
constexpr const char* kRecordingDoc = R"doc(A recording open for reading (returned by :func:`open`).

Each recording keeps its own state, so several may be open and read at once,
also from several threads; reads run without the interpreter lock.  Values
come straight from the file into NumPy arrays, each one bit for bit what the
data file library's ``TAVIO_GetSingleSample`` gives for that sample set and
channel.

Channels are selected by number (from 1, as everywhere in this system) or by
name; sample sets by ``start`` and ``stop`` with Python's slice rules.

Examples
--------
>>> with orvela.open("run1.bin") as rec:
...     counts = rec.counts(0, 1000, channels=[1, "Pressure"])
...     counts.shape
(1000, 2)
)doc";

// The attributes listed here must match the def_readonly names bound on Channel in BindRecording.
constexpr const char* kChannelDoc = R"doc(One channel of a recording, as its header describes it.

Attributes
----------
number : int
    Channel number, from 1.
name, units : str
    Channel name and engineering-unit text.
conversion_type : str
    Conversion type text: "volts"/"none", "linear", "polynomial", "type_b"
    to "type_t" (thermocouples), "TC_Reference", "bridge" (any case).
reference : str or None
    Name of the thermocouple reference channel, None when it has none.
counts_per_volt : float
    Counts per volt.
offset_count : int
    The count of zero volts.
adder : float
    Manual EU adder, added to every engineering-unit value.
shunt_cal_factor, gauge_factor : float
    Bridge channel factors.
polynomial : tuple of float
    Polynomial coefficients in ascending powers of volts (order + 1 values;
    "linear" channels use the first two).
voltage_points, eu_points : tuple of float
    Calibration points, volts and engineering units.
)doc";

// volts and eu refer to this Raises section, so a change here carries over to them.
constexpr const char* kCountsDoc = R"doc(Raw counts of a range of sample sets.

Parameters
----------
start, stop : int or None, optional
    Sample sets ``start`` to ``stop`` (excluded), with Python's slice rules:
    None for the ends, negative values counting from the end.
channels : int, str or sequence of them, optional
    Channel numbers (from 1) or names, in the column order wanted; all
    channels when None.

Returns
-------
numpy.ndarray
    int32 array of shape (sample sets, channels): unsigned or signed 16-bit
    counts as the recording holds them; 0 or 1 for digital channels.

Raises
------
IndexError
    For a channel number out of range (code 210).
KeyError
    For a name no channel has.
ValueError
    For a name two channels share, or a closed recording.
OSError
    When the file cannot be read.

Examples
--------
>>> last = rec.counts(-10, channels="Load")   # the last ten sample sets
>>> last.shape, last.dtype
((10, 1), dtype('int32'))
)doc";

constexpr const char* kVoltsDoc = R"doc(Volts of a range of sample sets.

``(count - offset_count) / counts_per_volt`` of each sample; 0.0 or 1.0 for
digital channels.

Parameters
----------
start, stop : int or None, optional
    Sample sets ``start`` to ``stop`` (excluded), with Python's slice rules.
channels : int, str or sequence of them, optional
    Channel numbers (from 1) or names; all channels when None.

Returns
-------
numpy.ndarray
    float64 array of shape (sample sets, channels).

Raises
------
IndexError, KeyError, ValueError, OSError
    As :meth:`counts`.

Examples
--------
>>> rec.volts(0, 3, channels=[2, 1]).shape
(3, 2)
)doc";

// The conversions described here are done by Recording::ReadValues; this module only passes
// ValueKind::kEu.
constexpr const char* kEuDoc = R"doc(Engineering units of a range of sample sets.

Each channel's conversion type applies: volts plus the adder, the linear
scale or polynomial of volts, thermocouple temperatures (compensated by the
reference channel's reading in the same sample set, in the units the
channel's units text names), reference temperatures, bridges; 0.0 or 1.0 for
digital channels.

Parameters
----------
start, stop : int or None, optional
    Sample sets ``start`` to ``stop`` (excluded), with Python's slice rules.
channels : int, str or sequence of them, optional
    Channel numbers (from 1) or names; all channels when None.

Returns
-------
numpy.ndarray
    float64 array of shape (sample sets, channels).

Raises
------
IndexError, KeyError, ValueError, OSError
    As :meth:`counts`.

Examples
--------
>>> eu = rec.eu(channels=["OvenZone1", "Pressure"])
>>> zone_mean, pressure_mean = eu.mean(axis=0)
)doc";

constexpr const char* kTimesDoc = R"doc(Time of each sample set in seconds.

The time the data file library gives for each sample set when the file is
read in order (``TAVIO_GetCurrentSampleTimeInSeconds``): the last time stamp
plus the sample sets since it at the clock rate, in seconds of the day
counted from the first of January (days x 86400 + hours x 3600 + ...).
Recordings without time stamps (keyed headers, containers; :attr:`start` is
None) give the time since the first sample set.

Parameters
----------
start, stop : int or None, optional
    Sample sets ``start`` to ``stop`` (excluded), with Python's slice rules.

Returns
-------
numpy.ndarray
    float64 array of shape (sample sets,).

Raises
------
ValueError
    For a closed recording.
OSError
    When the file cannot be read.

Examples
--------
>>> t = rec.times()
>>> t[0] == rec.start
True
)doc";

// The errors raised "at once" are those of the chunks lambda, which checks size, kind, channels
// and range before returning the iterator.
constexpr const char* kChunksDoc = R"doc(Iterate over a recording in pieces.

For recordings larger than memory: each step reads the next ``size`` sample
sets (fewer at the end).

Parameters
----------
size : int
    Sample sets per piece, 1 or more.
kind : {"eu", "volts", "counts"}, optional
    What each piece holds, as :meth:`eu`, :meth:`volts` or :meth:`counts`.
channels : int, str or sequence of them, optional
    Channel numbers (from 1) or names; all channels when None.
start, stop : int or None, optional
    The range of sample sets to cover, with Python's slice rules; the whole
    recording by default.

Returns
-------
iterator of (int, numpy.ndarray)
    The index of each piece's first sample set, and its array.

Raises
------
ValueError
    For a size below 1 or an unknown kind (at once); while iterating, as
    :meth:`counts`.

Examples
--------
>>> total = 0.0
>>> for first, piece in rec.chunks(1_000_000, channels="Flow"):
...     total += piece.sum()
)doc";

}  // namespace

// Channel is registered before Recording and open, because the PyRecording constructor casts
// ChannelInfo values to Python, which needs the type to be known.
void BindRecording(py::module_& m) {
  py::class_<ChannelInfo> channel(m, "Channel", kChannelDoc);
  // Each class's __module__ is set to "orvela", so their reprs and help name the package.
  channel.attr("__module__") = "orvela";
  channel.def_readonly("number", &ChannelInfo::number)
      .def_readonly("name", &ChannelInfo::name)
      .def_readonly("units", &ChannelInfo::units)
      .def_readonly("conversion_type", &ChannelInfo::conversion_type)
      .def_readonly("reference", &ChannelInfo::reference)
      .def_readonly("counts_per_volt", &ChannelInfo::counts_per_volt)
      .def_readonly("offset_count", &ChannelInfo::offset_count)
      .def_readonly("adder", &ChannelInfo::adder)
      .def_readonly("shunt_cal_factor", &ChannelInfo::shunt_cal_factor)
      .def_readonly("gauge_factor", &ChannelInfo::gauge_factor)
      .def_readonly("polynomial", &ChannelInfo::polynomial)
      .def_readonly("voltage_points", &ChannelInfo::voltage_points)
      .def_readonly("eu_points", &ChannelInfo::eu_points)
      .def("as_dict", &DictOf, R"doc(The channel's settings as a dict.

Returns
-------
dict
    The keys :func:`create` takes for a channel (every attribute but
    ``number``), so that a channel can be written again with changes:
    ``dict(channel.as_dict(), units="bar")``.
)doc")
      .def("__repr__", [](const ChannelInfo& c) {
        // {!r} applies repr to name, conversion_type and units, so they appear quoted, e.g.
        // <orvela.Channel 1 'Load' 'linear' 'kN'>.
        return py::str("<orvela.Channel {} {!r} {!r} {!r}>").format(c.number, c.name, c.conversion_type, c.units);
      });

  // No py::init is bound, so Python cannot construct a ChunkIterator; only chunks creates one.
  py::class_<ChunkIterator> chunk_iterator(m, "ChunkIterator",
                                           "Iterator of (first sample set, array) pairs; see Recording.chunks.");
  chunk_iterator.attr("__module__") = "orvela";
  // __iter__ returns the iterator itself, so a for loop uses it directly and it can be consumed
  // only once.
  chunk_iterator.def("__iter__", [](py::object self) { return self; })
      .def("__next__", &ChunkIterator::Next);

  // The shared_ptr holder lets chunks receive a shared_ptr<PyRecording> and keep it alive in its
  // iterator.
  py::class_<PyRecording, std::shared_ptr<PyRecording>> recording(m, "Recording", kRecordingDoc);
  recording.attr("__module__") = "orvela";
  recording
      .def_property_readonly("path", [](const PyRecording& r) { return TextToPython(r.Core()->Path().c_str()); },
                             "str: The path the recording was opened with.")
      .def_property_readonly("format", [](const PyRecording& r) { return FormatName(r.Core()->FormatCode()); },
                             "str: \"Velmont\", \"VelmontEnhanced\" or \"KEPR\".")
      .def_property_readonly("format_code", [](const PyRecording& r) { return r.Core()->FormatCode(); },
                             "int: The library's read format: 1 \"Velmont\", 2 \"VelmontEnhanced\" (fixed "
                             "header), 3 and 4 the same with a keyed header, 5 KEPR container.")
      .def_property_readonly("channel_count", [](const PyRecording& r) { return r.Core()->ChannelCount(); },
                             "int: Number of channels.")
      .def_property_readonly("clock_rate", [](const PyRecording& r) { return r.Core()->Description().clock_rate; },
                             "float: Sample sets per second (Hz).")
      .def_property_readonly("samples_per_scan",
                             [](const PyRecording& r) { return r.Core()->Description().samples_per_scan; },
                             "int: Sample sets per scan (1 for containers).")
      .def_property_readonly("sample_count", [](const PyRecording& r) { return r.Core()->SampleCount(); },
                             "int: Number of sample sets.")
      .def_property_readonly("scan_count", [](const PyRecording& r) { return static_cast<int64_t>(r.Core()->ScanCount()); },
                             "int: Number of whole scans (of sample sets, for containers).")
      .def_property_readonly(
          "start",
          [](const PyRecording& r) {
            // start is None whenever HasTime is false; Start's value is then not exposed.
            return r.Core()->HasTime() ? py::object(py::float_(r.Core()->Start())) : py::object(py::none());
          },
          "float or None: Time of the first sample set in seconds of the day counted from the first of "
          "January (days x 86400 + hours x 3600 + ...), as TAVIO_GetCurrentSampleTime gives it; None for "
          "recordings the library gives no times for (keyed headers, containers).")
      .def_property_readonly("data_type",
                             [](const PyRecording& r) { return r.Core()->Description().data_type == 0 ? "unsigned" : "signed"; },
                             "str: \"unsigned\" or \"signed\": how the 16-bit words read as counts.")
      .def_property_readonly("digital", [](const PyRecording& r) { return r.Core()->Description().digital != 0; },
                             "bool: True when every word holds sixteen 1-bit channels.")
      .def_property_readonly("channels", &PyRecording::Channels, "list of Channel: The channels, channel 1 first.")
      .def_property_readonly("closed", [](const PyRecording& r) { return r.Core()->IsClosed(); },
                             "bool: True once the recording is closed.")
      .def(
          "counts",
          [](const PyRecording& r, py::object start, py::object stop, py::object channels) {
            // start defaults to 0 and stop to None, so counts() with no arguments reads every
            // sample set of every channel.
            return r.Read(ValueKind::kCounts, start, stop, channels);
          },
          kCountsDoc, py::arg("start") = 0, py::arg("stop") = py::none(), py::arg("channels") = py::none())
      .def(
          "volts",
          [](const PyRecording& r, py::object start, py::object stop, py::object channels) {
            return r.Read(ValueKind::kVolts, start, stop, channels);
          },
          kVoltsDoc, py::arg("start") = 0, py::arg("stop") = py::none(), py::arg("channels") = py::none())
      .def(
          "eu",
          [](const PyRecording& r, py::object start, py::object stop, py::object channels) {
            return r.Read(ValueKind::kEu, start, stop, channels);
          },
          kEuDoc, py::arg("start") = 0, py::arg("stop") = py::none(), py::arg("channels") = py::none())
      .def("times", &PyRecording::Times, kTimesDoc, py::arg("start") = 0, py::arg("stop") = py::none())
      .def(
          "chunks",
          [](const std::shared_ptr<PyRecording>& r, py::object size, py::object kind, py::object channels,
             py::object start, py::object stop) {
            // Every argument is checked here, before any reading, so a bad size, kind, channel or
            // range fails at the chunks() call rather than at the first next().
            if (!IsInteger(size) || IntegerOf(size) < 1)
              throw py::value_error("size must be an integer of 1 or more, not " + py::repr(size).cast<std::string>());
            const ValueKind value_kind = KindOf(kind);
            std::vector<int> selected = r->Select(channels);
            // start and stop default to None here, where the read methods use 0 for start; either
            // way the whole recording is covered.
            const auto [first, end] = SliceRange(start, stop, r->Core()->SampleCount());
            return ChunkIterator(r, value_kind, std::move(selected), IntegerOf(size), first, end);
          },
          kChunksDoc, py::arg("size"), py::arg("kind") = "eu", py::arg("channels") = py::none(),
          py::arg("start") = py::none(), py::arg("stop") = py::none())
      .def(
          "close", [](const PyRecording& r) { r.Core()->Close(); },
          "Close the recording.\n\nThe description (channels, counts of sample sets, ...) stays readable; reading "
          "values raises ValueError.  Closing again does nothing.")
      .def("__enter__", [](py::object self) { return self; })
      .def(
          "__exit__", [](const PyRecording& r, py::args) { r.Core()->Close(); return false; })
      .def("__len__", [](const PyRecording& r) { return r.Core()->SampleCount(); })
      .def("__repr__", [](const PyRecording& r) {
        const Recording& c = *r.Core();
        // repr works on a closed recording too: it reads only the path and description, and adds
        // the "closed " prefix.
        return py::str("<{}orvela.Recording {!r} {}, {} channels, {} sample sets at {} Hz>")
            .format(c.IsClosed() ? "closed " : "", TextToPython(c.Path().c_str()), FormatName(c.FormatCode()),
                    c.ChannelCount(), c.SampleCount(), c.Description().clock_rate);
      });

  m.def(
      "open",
      [](py::object path) {
        // PathFromPython works on the Python object, so it runs before the GIL is released.
        const std::string file = PathFromPython(path);
        std::shared_ptr<Recording> core;
        {
          // The GIL is released while Open takes the library lock and reads the header, so other
          // Python threads run meanwhile; an exception from Open leaves the block after the guard
          // has taken the GIL back.
          py::gil_scoped_release unlocked;
          core = Recording::Open(file);
        }
        // The PyRecording is built with the GIL held again, because its constructor creates the
        // Channel objects.
        return std::make_shared<PyRecording>(std::move(core));
      },
      kOpenDoc, py::arg("path"));
}

}  // namespace orvela::python
