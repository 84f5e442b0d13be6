"""Helpers of the orvela tests: the data file library tavio.so through ctypes
(its writer makes the recordings the tests read, its sample-by-sample reader
gives the values the module must match) and builders of the header forms the
library reads but never writes (keyed headers, digital files).
"""

import ctypes
import os
import struct

import numpy as np

BIN_DIR = os.environ.get("ORVELA_BIN_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build", "bin"))

_D = ctypes.c_double
_I = ctypes.c_int
_P = ctypes.c_char_p
_SIGNATURES = {
    "TAVIO_CreateDataFile": (_P, _I, _P),
    "TAVIO_SetChannelCount": (_I,),
    "TAVIO_SetChannelName": (_I, _P),
    "TAVIO_SetChannelUnits": (_I, _P),
    "TAVIO_SetChannelTCRef": (_I, _P),
    "TAVIO_SetConversionType": (_I, _P),
    "TAVIO_SetCountsPerVolt": (_I, _D),
    "TAVIO_SetOffsetCount": (_I, _I),
    "TAVIO_SetManualEuAdder": (_I, _D),
    "TAVIO_SetShuntCalCF": (_I, _D),
    "TAVIO_SetGaugeFactor": (_I, _D),
    "TAVIO_SetPolynomialOrder": (_I, _I),
    "TAVIO_SetPolynomialCoeff": (_I, _I, _D),
    "TAVIO_SetCalibrationVoltagePoint": (_I, _I, _D),
    "TAVIO_SetEuCalibrationPoint": (_I, _I, _D),
    "TAVIO_SetClockRateEx": (_D,),
    "TAVIO_SetNumScanSamples": (_I,),
    "TAVIO_SetNumScanSegments": (_I,),
    "TAVIO_SetNumChannelsInScanSegment": (_I, _I),
    "TAVIO_UseSystemTimeStamp": (),
    "TAVIO_WriteHeader": (),
    "TAVIO_WriteBytes": (ctypes.c_void_p, _I),
    "TAVIO_CloseWriteFile": (),
    "TAVIO_ReadDataFile": (_P,),
    "TAVIO_CloseReadFile": (),
    "TAVIO_SetSample": (_D,),
    "TAVIO_GetSingleSampleExtended": (_I, _D, _I, ctypes.POINTER(_D)),
    "TAVIO_GetCurrentSampleTimeInSeconds": (ctypes.POINTER(_D),),
    "TAVIO_GetChannelCount": (ctypes.POINTER(_I),),
    "TAVIO_GetSampleCount": (ctypes.POINTER(_D),),
    "TAVIO_GetClockRateEx": (ctypes.POINTER(_D),),
    "TAVIO_GetNumScanSamples": (ctypes.POINTER(_I),),
    "TAVIO_GetFormatType": (ctypes.POINTER(_I),),
    "TAVIO_GetDataType": (ctypes.POINTER(_I),),
    "TAVIO_GetInputType": (ctypes.POINTER(_I),),
    "TAVIO_GetChannelName": (_I, ctypes.c_char_p),
    "TAVIO_GetChannelUnits": (_I, ctypes.c_char_p),
    "TAVIO_GetChannelTCRef": (_I, ctypes.c_char_p),
    "TAVIO_GetConversionType": (_I, ctypes.c_char_p),
    "TAVIO_GetCountsPerVolt": (_I, ctypes.POINTER(_D)),
    "TAVIO_GetManualEuAdder": (_I, ctypes.POINTER(_D)),
    "TAVIO_GetShuntCalCF": (_I, ctypes.POINTER(_D)),
    "TAVIO_GetGaugeFactor": (_I, ctypes.POINTER(_D)),
    "TAVIO_GetOffsetCount": (_I, ctypes.POINTER(ctypes.c_ushort)),
    "TAVIO_GetPolynomialOrder": (_I, ctypes.POINTER(ctypes.c_ushort)),
    "TAVIO_GetPolynomialCoeff": (_I, _I, ctypes.POINTER(_D)),
    "TAVIO_GetCalibrationVoltagePoint": (_I, _I, ctypes.POINTER(_D)),
    "TAVIO_GetEuCalibrationPoint": (_I, _I, ctypes.POINTER(_D)),
}


def load_tavio(bin_dir=BIN_DIR):
    """tavio.so of `bin_dir` through ctypes, with the signatures set."""
    lib = ctypes.CDLL(os.path.join(bin_dir, "tavio.so"))
    for name, args in _SIGNATURES.items():
        function = getattr(lib, name)
        function.argtypes = args
        function.restype = _I
    return lib


def load_eu(bin_dir=BIN_DIR):
    """eu.so of `bin_dir` through ctypes (lookups and data sets)."""
    lib = ctypes.CDLL(os.path.join(bin_dir, "eu.so"))
    for name in ("EUlookup_mv2c", "EUlookup_c2mv"):
        getattr(lib, name).argtypes = (_D, _I)
        getattr(lib, name).restype = _D
    lib.EUInit.argtypes = (_P, ctypes.POINTER(ctypes.c_void_p))
    lib.EUClose.argtypes = (ctypes.POINTER(ctypes.c_void_p),)
    lib.EUopenDataSets.argtypes = (ctypes.c_void_p, _P, ctypes.POINTER(ctypes.c_void_p))
    lib.EUupdateDataSet.argtypes = (ctypes.c_void_p, ctypes.c_void_p, _P, ctypes.POINTER(_D), ctypes.POINTER(_D), _I)
    lib.EUremoveDataSet.argtypes = (ctypes.c_void_p, ctypes.c_void_p, _P)
    return lib


def edit_default_sensor_file(eu, name, volts=None, eus=None):
    """Adds the data set `name` to the default sensor file of `eu`, or with no
    points removes it; closing the handle writes the file back."""
    handle = ctypes.c_void_p()
    assert eu.EUInit(b"basalt", ctypes.byref(handle)) >= 0
    collection = ctypes.c_void_p()
    try:
        assert eu.EUopenDataSets(handle, None, ctypes.byref(collection)) >= 0
        if volts is None:
            eu.EUremoveDataSet(handle, collection, name.encode())
        else:
            n = len(volts)
            rc = eu.EUupdateDataSet(handle, collection, name.encode(), (_D * n)(*volts), (_D * n)(*eus), n)
            assert rc >= 0
    finally:
        assert eu.EUClose(ctypes.byref(handle)) >= 0


def _check(rc, what):
    if rc != 0:
        raise AssertionError("%s returned %d" % (what, rc))


def write_recording(tavio, path, fmt, channels, clock_rate, counts, data_type=0, samples_per_scan=None,
                    segments=None):
    """Writes a recording through tavio.so's writer.

    `channels` are dicts of the keys orvela.create takes; `counts` an
    (n, channels) array of the data type's words."""
    _check(tavio.TAVIO_CreateDataFile(fmt.encode(), data_type, os.fsencode(path)), "create")
    _check(tavio.TAVIO_UseSystemTimeStamp(), "stamp")
    _check(tavio.TAVIO_SetChannelCount(len(channels)), "channel count")
    for ch, c in enumerate(channels, 1):
        for key, setter in (("name", tavio.TAVIO_SetChannelName), ("units", tavio.TAVIO_SetChannelUnits),
                            ("conversion_type", tavio.TAVIO_SetConversionType),
                            ("reference", tavio.TAVIO_SetChannelTCRef)):
            if key in c:
                _check(setter(ch, c[key].encode()), key)
        for key, setter in (("counts_per_volt", tavio.TAVIO_SetCountsPerVolt),
                            ("offset_count", tavio.TAVIO_SetOffsetCount), ("adder", tavio.TAVIO_SetManualEuAdder),
                            ("shunt_cal_factor", tavio.TAVIO_SetShuntCalCF),
                            ("gauge_factor", tavio.TAVIO_SetGaugeFactor)):
            if key in c:
                _check(setter(ch, c[key]), key)
        if "polynomial" in c:
            _check(tavio.TAVIO_SetPolynomialOrder(ch, len(c["polynomial"]) - 1), "order")
            for j, value in enumerate(c["polynomial"], 1):
                _check(tavio.TAVIO_SetPolynomialCoeff(ch, j, value), "coefficient")
        for key, setter in (("voltage_points", tavio.TAVIO_SetCalibrationVoltagePoint),
                            ("eu_points", tavio.TAVIO_SetEuCalibrationPoint)):
            for j, value in enumerate(c.get(key, ()), 1):
                _check(setter(ch, j, value), key)
    _check(tavio.TAVIO_SetClockRateEx(clock_rate), "clock rate")
    if samples_per_scan is not None:
        _check(tavio.TAVIO_SetNumScanSamples(samples_per_scan), "samples per scan")
    if segments is not None:
        _check(tavio.TAVIO_SetNumScanSegments(len(segments)), "segments")
        for j, n in enumerate(segments):
            _check(tavio.TAVIO_SetNumChannelsInScanSegment(j, n), "segment")
    _check(tavio.TAVIO_WriteHeader(), "header")
    words = np.ascontiguousarray(counts, dtype="<i2" if data_type & 1 else "<u2").tobytes()
    if words:
        _check(tavio.TAVIO_WriteBytes(words, len(words)), "write")
    _check(tavio.TAVIO_CloseWriteFile(), "close")


def stamp(day, hour, minute, second, ten_thousandths=0):
    """A 24-byte BCD time stamp."""
    def bcd(value, digits):
        out = 0
        for i in range(digits):
            out |= (value // 10 ** i % 10) << (4 * i)
        return out
    return struct.pack("<6I", day // 100, (bcd(day % 100, 2) << 8) | bcd(hour, 2), (bcd(minute, 2) << 8) | bcd(second, 2),
                       bcd(ten_thousandths, 4), 0, 0)


def keyed_record(key, payload):
    return struct.pack("<B", len(key)) + key.encode() + struct.pack("<I", len(payload)) + payload


def keyed_recording(path, fmt, channels, samples_per_scan, data_type, clock_rate, data, scan_header=0, data_header=0,
                    segments=None, names=None, counts_per_volt=None, offsets=None):
    """Writes a recording with a keyed header and the sample bytes `data`
    (data header and scan blocks as they lie in the file)."""
    body = struct.pack("<HI", 0x7FFF, 0x7FFFFFFF)
    body += keyed_record("Format", fmt.encode())
    body += keyed_record("ChannelCount", struct.pack("<H", channels))
    body += keyed_record("ScanNumSamples", struct.pack("<I", samples_per_scan))
    body += keyed_record("DataType", struct.pack("<H", data_type))
    body += keyed_record("ClockRate", struct.pack("<I", clock_rate))
    body += keyed_record("DataHeaderSize", struct.pack("<I", data_header))
    body += keyed_record("ScanHeaderSize", struct.pack("<I", scan_header))
    body += keyed_record("SomethingElse", b"skipped")
    if segments:
        body += keyed_record("NumScanSegments", struct.pack("<B", len(segments)))
        for j, n in enumerate(segments):
            body += keyed_record("NumScanSegmentChannels", struct.pack("<BH", j, n))
    for ch, name in enumerate(names or [], 1):
        body += keyed_record("ChannelName", struct.pack("<H", ch) + name.encode())
    for ch, cpv in enumerate(counts_per_volt or [], 1):
        body += keyed_record("CountsPerVolt", struct.pack("<Hd", ch, cpv))
    for ch, offset in enumerate(offsets or [], 1):
        body += keyed_record("OffsetCount", struct.pack("<HH", ch, offset))
    body += struct.pack("<B", 0)
    with open(path, "wb") as f:
        f.write(body + data)


class LibraryReading:
    """What tavio.so's sample-by-sample reader gives for a recording: the
    description through the getters, every value in modes 0, 1 and 2, and the
    time of every sample set read in order (None where the library gives no
    times)."""

    def __init__(self, tavio, path):
        _check(tavio.TAVIO_ReadDataFile(os.fsencode(path)), "read")
        try:
            self._describe(tavio)
            self._read(tavio)
        finally:
            tavio.TAVIO_CloseReadFile()

    def _describe(self, tavio):
        i, d, u = _I(), _D(), ctypes.c_ushort()
        text = ctypes.create_string_buffer(256)
        tavio.TAVIO_GetChannelCount(ctypes.byref(i))
        self.channel_count = i.value
        tavio.TAVIO_GetSampleCount(ctypes.byref(d))
        self.sample_count = int(d.value)
        tavio.TAVIO_GetClockRateEx(ctypes.byref(d))
        self.clock_rate = d.value
        tavio.TAVIO_GetNumScanSamples(ctypes.byref(i))
        self.samples_per_scan = i.value
        tavio.TAVIO_GetFormatType(ctypes.byref(i))
        self.format_code = i.value
        tavio.TAVIO_GetInputType(ctypes.byref(i))
        self.digital = i.value == 1
        tavio.TAVIO_GetDataType(ctypes.byref(i))
        self.data_type = i.value
        self.start = self._time(tavio)
        self.channels = []
        for ch in range(1, self.channel_count + 1):
            c = {}
            for key, getter in (("name", tavio.TAVIO_GetChannelName), ("units", tavio.TAVIO_GetChannelUnits),
                                ("reference", tavio.TAVIO_GetChannelTCRef),
                                ("conversion_type", tavio.TAVIO_GetConversionType)):
                _check(getter(ch, text), key)
                c[key] = text.value.decode("utf-8", "surrogateescape")
            c["reference"] = c["reference"] or None
            for key, getter in (("counts_per_volt", tavio.TAVIO_GetCountsPerVolt),
                                ("adder", tavio.TAVIO_GetManualEuAdder),
                                ("shunt_cal_factor", tavio.TAVIO_GetShuntCalCF),
                                ("gauge_factor", tavio.TAVIO_GetGaugeFactor)):
                _check(getter(ch, ctypes.byref(d)), key)
                c[key] = d.value
            _check(tavio.TAVIO_GetOffsetCount(ch, ctypes.byref(u)), "offset")
            c["offset_count"] = u.value
            _check(tavio.TAVIO_GetPolynomialOrder(ch, ctypes.byref(u)), "order")
            for key, getter in (("polynomial", tavio.TAVIO_GetPolynomialCoeff),
                                ("voltage_points", tavio.TAVIO_GetCalibrationVoltagePoint),
                                ("eu_points", tavio.TAVIO_GetEuCalibrationPoint)):
                values = []
                for j in range(1, u.value + 2):
                    _check(getter(ch, j, ctypes.byref(d)), key)
                    values.append(d.value)
                c[key] = tuple(values)
            self.channels.append(c)

    @staticmethod
    def _time(tavio):
        t = _D()
        rc = tavio.TAVIO_GetCurrentSampleTimeInSeconds(ctypes.byref(t))
        return None if rc == 214 else t.value

    def _read(self, tavio):
        n, count = self.channel_count, self.sample_count
        self.values = {mode: np.zeros((count, n)) for mode in (0, 1, 2)}
        self.times = np.zeros(count)
        v = _D()
        for k in range(count):
            _check(tavio.TAVIO_SetSample(k), "set sample")
            t = self._time(tavio)
            self.times[k] = np.nan if t is None else t
            for ch in range(1, n + 1):
                for mode in (0, 1, 2):
                    _check(tavio.TAVIO_GetSingleSampleExtended(mode, k, ch, ctypes.byref(v)), "sample")
                    self.values[mode][k, ch - 1] = v.value


def same_bits(a, b):
    """True when two float64 arrays hold the same values bit for bit (NaNs
    included)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))
