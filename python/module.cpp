// The Python module orvela (its compiled part, orvela._orvela): failures
// turned into Python exceptions, the shared conversions of the bindings, the
// thermocouple lookups and translation.  Recordings and writers are bound in
// recording_bindings.cpp and writer_bindings.cpp.
#include <cctype>
#include <cstdint>
#include <cstring>

#include "bindings.h"
#include "eu.h"
#include "module_error.h"
#include "translation.h"

namespace orvela::python {

namespace {

/*
 * RaiseModuleError --
 *   Sets the Python exception of a module failure: OSError (the subclass its
 *   error number selects), ValueError, KeyError, IndexError or RuntimeError,
 *   with the library's code in its attribute `code` (None when no code
 *   applies).
 */
void RaiseModuleError(const ModuleError& e) {
  // Built for each kind of error, then given its `code` attribute below.
  py::object exception;
  switch (e.Kind()) {
    case ErrorKind::kOs:
      if (e.ErrorNumber() != 0) {
        // Called with an error number, Python's OSError constructor returns the subclass that
        // number selects (ENOENT gives FileNotFoundError, for example), so the raised type follows
        // errno. An empty filename becomes None.
        exception = py::reinterpret_borrow<py::object>(PyExc_OSError)(
            e.ErrorNumber(), TextToPython(e.what()),
            e.Filename().empty() ? py::object(py::none()) : py::object(TextToPython(e.Filename().c_str())));
      } else {
        // Without an error number OSError shows only its message, which
        // then names the file itself.
        exception = py::reinterpret_borrow<py::object>(PyExc_OSError)(TextToPython(e.what()));
      }
      break;
    case ErrorKind::kValue:
      exception = py::reinterpret_borrow<py::object>(PyExc_ValueError)(TextToPython(e.what()));
      break;
    case ErrorKind::kKey:
      exception = py::reinterpret_borrow<py::object>(PyExc_KeyError)(TextToPython(e.what()));
      break;
    case ErrorKind::kIndex:
      exception = py::reinterpret_borrow<py::object>(PyExc_IndexError)(TextToPython(e.what()));
      break;
    case ErrorKind::kRuntime:
      exception = py::reinterpret_borrow<py::object>(PyExc_RuntimeError)(TextToPython(e.what()));
      break;
  }
  // A code of 0 stands for no library code and shows as None.
  exception.attr("code") = e.Code() != 0 ? py::object(py::int_(e.Code())) : py::object(py::none());
  // The instance's own type is passed rather than PyExc_OSError, so the subclass that the
  // constructor chose is the one raised.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
}

// The eu type number (3 to 10) of a thermocouple type given as its letter or
// number.
int ThermocoupleType(py::handle type) {
  // The letters are in the order of their numbers, so a letter's index plus 3 is its number: "K"
  // at index 3 gives 6.
  static constexpr char kLetters[] = "BEJKNRST";
  // IsInteger turns away bool, so True is not taken as a type. Integers outside 3 to 10, floats
  // and other types fall through to the ValueError.
  if (IsInteger(type)) {
    const auto number = IntegerOf(type);
    if (number >= 3 && number <= 10) return static_cast<int>(number);
  } else if (py::isinstance<py::str>(type)) {
    const std::string text = type.cast<std::string>();
    // strchr also finds the terminator when searching for '\0', so a one-character string holding
    // NUL would match index 8. The check on *found below refuses that case.
    const char* found = text.size() == 1 ? std::strchr(kLetters, std::toupper(static_cast<unsigned char>(text[0])))
                                         : nullptr;
    if (found != nullptr && *found != '\0') return static_cast<int>(found - kLetters) + 3;
  }
  throw py::value_error("tc_type must be a thermocouple letter (B, E, J, K, N, R, S, T) or its number (3 to 10), not " +
                        py::repr(type).cast<std::string>());
}

/*
 * Lookup --
 *   One of the eu lookups over a number or an array of any shape.
 * Results:
 *   A float for a number, else a float64 array of the input's shape.
 * Side effects:
 *   None; the lookups run without the interpreter lock.
 */
py::object Lookup(double (*lookup)(double, int), py::handle values, py::handle tc_type) {
  // The type is checked first, so a bad tc_type raises ValueError before any values are converted.
  const int type = ThermocoupleType(tc_type);
  // forcecast converts numbers, lists and integer arrays to a C-contiguous float64 array. When no
  // conversion works, the handle is empty and becomes the TypeError below.
  auto input = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(values);
  if (!input) throw py::type_error("the values must be numbers or an array of numbers");
  // The output copies the input's shape. A 0-d input gives an empty shape vector, which makes a
  // 0-d array of one element.
  py::array_t<double> output(std::vector<py::ssize_t>(input.shape(), input.shape() + input.ndim()));
  const double* in = input.data();
  double* out = output.mutable_data();
  const py::ssize_t n = input.size();
  {
    // Only the raw buffers are used while the lock is released; both arrays stay owned by this
    // frame until it is taken back.
    py::gil_scoped_release unlocked;
    for (py::ssize_t i = 0; i < n; ++i) out[i] = lookup(in[i], type);
  }
  // A plain number arrives as a 0-d array and is returned as a float.
  if (input.ndim() == 0) return py::float_(out[0]);
  return output;
}

constexpr const char* kModuleDoc = R"doc(Recordings of the Orvela data-acquisition software in Python and NumPy.

Reads recorded data files ("Velmont" and "VelmontEnhanced", fixed and keyed
headers) and KEPR containers into NumPy arrays of counts, volts or
engineering units, writes recordings, translates them between formats and
converts thermocouple voltages, all through the data file library's and the
engineering-units library's own code.

Examples
--------
>>> import orvela
>>> with orvela.open("run1.bin") as rec:
...     print([c.name for c in rec.channels])
...     eu = rec.eu(channels=["OvenZone1", "Pressure"])
...     print(eu.mean(axis=0))
)doc";

constexpr const char* kMvToDegcDoc = R"doc(Degrees Celsius of thermocouple voltages.

Looks each voltage up in the ITS-90 table of the thermocouple type, exactly
as the engineering-units library's ``EUlookup_mv2c`` does: linear
interpolation between whole degrees, clamped to the table's first and last
rows.

Parameters
----------
mv : float or array_like
    Thermoelectric voltages in millivolts.
tc_type : str or int
    Thermocouple type: its letter (``"B"``, ``"E"``, ``"J"``, ``"K"``,
    ``"N"``, ``"R"``, ``"S"``, ``"T"``, either case) or its number in this
    system (3 to 10, ``"K"`` being 6).

Returns
-------
float or numpy.ndarray
    Degrees Celsius: a float for a number, a float64 array of the input's
    shape otherwise.

Raises
------
ValueError
    For an unknown thermocouple type.

Examples
--------
>>> orvela.mv_to_degc(4.09623, "K")
100.0
)doc";

constexpr const char* kDegcToMvDoc = R"doc(Thermocouple voltages of temperatures.

The inverse lookup of :func:`mv_to_degc`, exactly as the engineering-units
library's ``EUlookup_c2mv`` does it.

Parameters
----------
degc : float or array_like
    Temperatures in degrees Celsius.
tc_type : str or int
    Thermocouple type: its letter or its number (3 to 10).

Returns
-------
float or numpy.ndarray
    Millivolts: a float for a number, a float64 array of the input's shape
    otherwise.

Raises
------
ValueError
    For an unknown thermocouple type.

Examples
--------
>>> orvela.degc_to_mv([0.0, 100.0], 6)
array([0.     , 4.09623])
)doc";

constexpr const char* kTranslateDoc = R"doc(Translate a recording into another format.

Runs the data file library's translator: the sample sets ``start`` to
``stop`` of the source are written to the destination with the source's
channel configuration.  "Velmont" and "VelmontEnhanced" (codes 1 to 4)
both write a "Velmont" recording, which keeps the source's data type, has
scans of one second and starts at the time of the first sample set written; a "KEPR" container keeps no polynomials and no
data type; "DIZ" and "DIZ_NOHEADER" write the engineering-unit values as
tab-separated text (with and without a header).

Parameters
----------
source : str or os.PathLike
    The recording to read.
destination : str or os.PathLike
    The file to write (replaced when it exists).
format : str or int
    "Velmont", "VelmontEnhanced", "KEPR", "DIZ" or "DIZ_NOHEADER" (without
    regard to case), or the translator's code 1 to 7.
start : int, optional
    First sample set to write (0 and up).
stop : int, optional
    One past the last sample set to write; None, or a value past the end,
    writes to the last.

Raises
------
OSError
    When the source cannot be opened or the destination not written.
ValueError
    For an unknown format or a source the library cannot read.
RuntimeError
    While a :class:`Writer` is open: the library writes one file at a time.

Examples
--------
>>> orvela.translate("run1.bin", "run1.txt", "DIZ", stop=1000)
)doc";

void Translation(py::object source, py::object destination, py::object format, py::object start, py::object stop) {
  // The code stays 0 for an integer outside 1 to 7 and for any type other than an integer or a
  // str. For a str it is whatever OutputFormatCode returns, and 0 is refused below.
  int code = 0;
  if (IsInteger(format)) {
    const auto number = IntegerOf(format);
    if (number >= 1 && number <= 7) code = static_cast<int>(number);
  } else if (py::isinstance<py::str>(format)) {
    code = OutputFormatCode(format.cast<std::string>());
  }
  if (code == 0)
    throw py::value_error("format must be \"Velmont\", \"VelmontEnhanced\", \"KEPR\", \"DIZ\" or \"DIZ_NOHEADER\" "
                          "or a code 1 to 7, not " + py::repr(format).cast<std::string>());
  // Both bounds pass through IsInteger, so bool, float and arrays are refused. Values beyond 64
  // bits saturate in IntegerOf.
  if (!IsInteger(start) || IntegerOf(start) < 0) throw py::value_error("start must be an integer of 0 or more");
  // -1 is what Translate receives for stop=None.
  double end = -1.0;
  if (!stop.is_none()) {
    if (!IsInteger(stop) || IntegerOf(stop) < 0) throw py::value_error("stop must be None or an integer of 0 or more");
    end = static_cast<double>(IntegerOf(stop));
  }
  // Paths are converted while the interpreter lock is still held, because os.fspath and the str
  // encoding call into Python.
  const std::string from = PathFromPython(source);
  const std::string to = PathFromPython(destination);
  // Both positions go to Translate as double; integers above 2^53 lose their exact value there.
  const auto first = static_cast<double>(IntegerOf(start));
  // The lock stays released until the function returns, so nothing after this line may touch a
  // Python object.
  py::gil_scoped_release unlocked;
  Translate(from, to, code, first, end);
}

}  // namespace

py::str TextToPython(const char* text) {
  // surrogateescape turns each byte that is not part of valid UTF-8 into a lone surrogate from
  // U+DC80 to U+DCFF, so TextFromPython gets the same bytes back.
  PyObject* decoded = PyUnicode_DecodeUTF8(text, static_cast<py::ssize_t>(std::strlen(text)), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

std::string TextFromPython(py::handle value, const char* what) {
  // Bytes are returned unchanged; only a str is encoded and checked for NUL.
  if (py::isinstance<py::bytes>(value)) return value.cast<std::string>();
  if (!py::isinstance<py::str>(value))
    throw py::type_error(std::string(what) + " must be a str, not " + py::str(value.get_type().attr("__name__")).cast<std::string>());
  // Encoding with surrogateescape reverses TextToPython: each lone surrogate from U+DC80 to U+DCFF
  // becomes its original byte again.
  PyObject* encoded = PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape");
  if (encoded == nullptr) throw py::error_already_set();
  const auto bytes = py::reinterpret_steal<py::bytes>(encoded);
  std::string text = bytes.cast<std::string>();
  if (text.find('\0') != std::string::npos) throw py::value_error(std::string(what) + " must not contain NUL characters");
  return text;
}

std::string PathFromPython(py::handle value) {
  // os.fspath accepts str, bytes and os.PathLike objects and raises TypeError for anything else; a
  // str or bytes result then goes through TextFromPython.
  const py::object path = py::module_::import("os").attr("fspath")(value);
  return TextFromPython(path, "the path");
}

// bool is a subclass of int in Python, so it is excluded explicitly; otherwise True would pass as
// 1.
bool IsInteger(py::handle value) {
  // NumPy arrays offer __index__ too, but only their scalars are integers.
  return !PyBool_Check(value.ptr()) && PyIndex_Check(value.ptr()) && !PySequence_Check(value.ptr());
}

int64_t IntegerOf(py::handle value) {
  // PyNumber_Index calls __index__, which makes NumPy integer scalars plain Python ints.
  PyObject* index = PyNumber_Index(value.ptr());
  if (index == nullptr) throw py::error_already_set();
  const auto owned = py::reinterpret_steal<py::object>(index);
  int overflow = 0;
  const long long number = PyLong_AsLongLongAndOverflow(index, &overflow);
  // Saturates instead of failing: 2**70 gives INT64_MAX and -(2**70) gives INT64_MIN.
  if (overflow != 0) return overflow > 0 ? INT64_MAX : INT64_MIN;
  // -1 is a valid result; only a pending Python error marks a failure.
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  return number;
}

// Both bounds are checked before the slice is built, so every bad type raises the same TypeError
// message.
std::pair<int64_t, int64_t> SliceRange(py::handle start, py::handle stop, int64_t length) {
  for (const py::handle bound : {start, stop}) {
    if (!bound.is_none() && !IsInteger(bound))
      throw py::type_error("start and stop must be integers or None, not " +
                           py::str(bound.get_type().attr("__name__")).cast<std::string>());
  }
  // The step is None, which a slice reads as 1.
  PyObject* slice = PySlice_New(start.ptr(), stop.ptr(), nullptr);
  if (slice == nullptr) throw py::error_already_set();
  const auto owned = py::reinterpret_steal<py::object>(slice);
  py::ssize_t first = 0, end = 0, step = 0;
  if (PySlice_Unpack(slice, &first, &end, &step) < 0) throw py::error_already_set();
  // Applies Python's rules: negative bounds count from the end, and bounds are clamped to [0,
  // length]. With length 10, start=-3 and stop=None give (7, 10).
  PySlice_AdjustIndices(static_cast<py::ssize_t>(length), &first, &end, step);
  // With start 8 and stop 2, AdjustIndices leaves end below first; raising it to 8 gives the empty
  // range (8, 8).
  if (end < first) end = first;
  return {first, end};
}

}  // namespace orvela::python

PYBIND11_MODULE(_orvela, m) {
  using namespace orvela::python;
  m.doc() = kModuleDoc;
  m.attr("__version__") = ORVELA_VERSION;
  // Only ModuleError is handled here. Any other exception escapes this lambda, and pybind11 passes
  // it on to its other translators.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const ModuleError& e) {
      RaiseModuleError(e);
    }
  });
  BindRecording(m);
  BindWriter(m);
  m.def(
      "mv_to_degc", [](py::object mv, py::object tc_type) { return Lookup(EUlookup_mv2c, mv, tc_type); }, kMvToDegcDoc,
      py::arg("mv"), py::arg("tc_type"));
  m.def(
      "degc_to_mv", [](py::object degc, py::object tc_type) { return Lookup(EUlookup_c2mv, degc, tc_type); },
      kDegcToMvDoc, py::arg("degc"), py::arg("tc_type"));
  // start defaults to 0 and stop to None, which Translation passes on as -1 so the output runs to
  // the last sample set.
  m.def("translate", &Translation, kTranslateDoc, py::arg("source"), py::arg("destination"), py::arg("format"),
        py::arg("start") = 0, py::arg("stop") = py::none());
}
