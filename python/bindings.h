// Helpers shared by the Python bindings of the module orvela: texts between
// the library's 8-bit strings and Python, ranges of sample sets with Python's
// slice rules, and the parts of the module each file defines.
#ifndef ORVELA_PYTHON_BINDINGS_H
#define ORVELA_PYTHON_BINDINGS_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <utility>

namespace orvela::python {

namespace py = pybind11;

// A text of the library as a Python str: UTF-8, with bytes that are not
// UTF-8 kept as lone surrogates, so that a name written back is the same bytes.
py::str TextToPython(const char* text);

// A Python str (or bytes, or os.PathLike) as the library's 8-bit text; the
// inverse of TextToPython.  `what` names the argument in the TypeError.
std::string TextFromPython(py::handle value, const char* what);

// A file system path (str, bytes or os.PathLike) as the library's text.
std::string PathFromPython(py::handle value);

// First and one-past-last index of `start`:`stop` (each None or an integer,
// negative ones counting from the end) over `length` items, as Python
// slices take them.
std::pair<int64_t, int64_t> SliceRange(py::handle start, py::handle stop, int64_t length);

// True for Python integers and objects usable as one (NumPy integer
// scalars), but not for bool or arrays.
bool IsInteger(py::handle value);

// The value of an integer (IsInteger); values beyond 64 bits give the
// nearest 64-bit value, which every range check then refuses.
int64_t IntegerOf(py::handle value);

// Defines the classes and functions of each part in the module.
void BindRecording(py::module_& m);
void BindWriter(py::module_& m);

}  // namespace orvela::python

#endif
