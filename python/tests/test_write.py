"""Writing recordings with orvela.create, reading them back, and translation."""

import os

import numpy as np
import pytest

import orvela
import support
from support import same_bits

CHANNELS = [
    {"name": "Ref", "units": "degC", "conversion_type": "TC_Reference", "counts_per_volt": 1000.0, "offset_count": 0},
    {"name": "Zone", "units": "degF", "conversion_type": "type_k", "reference": "Ref", "counts_per_volt": 1.0e6},
    {"name": "Load", "units": "kN", "conversion_type": "linear", "polynomial": [-1.0, 5.0], "adder": 0.25},
    {"name": "Flow", "units": "l/min", "conversion_type": "polynomial", "polynomial": [0.0, 20.0, -0.4, 0.05],
     "voltage_points": [0.0, 1.0, 2.0, 3.0], "eu_points": [0.0, 19.6, 38.4, 56.4]},
    {"name": "Gauge", "units": "ue", "conversion_type": "bridge", "shunt_cal_factor": 1.25, "gauge_factor": 2.0},
    {},
]

# What a container keeps of a channel: no polynomial, calibration points or
# data type, texts of 31 characters.
KEPR_KEEPS = ("name", "units", "conversion_type", "reference", "counts_per_volt", "offset_count", "adder",
              "shunt_cal_factor", "gauge_factor")
# A recorded data file keeps polynomials and calibration points, but no bridge
# factors.
RECORDED_KEEPS = KEPR_KEEPS[:7] + ("polynomial", "voltage_points", "eu_points")


# (format, data type, samples per scan, sample sets): scans that the sets fill
# or leave incomplete (padded when closed, never read back).
ROUND_TRIPS = [
    ("Velmont", "unsigned", 7, 40),
    ("Velmont", "signed", None, 2500),
    ("VelmontEnhanced", "unsigned", 5, 23),
    ("velmontenhanced", "signed", 3, 9),
    ("KEPR", "unsigned", None, 31),
]


def _expected(settings, key, recorded, signed):
    """What a recording reads back of a setting: a recorded data file keeps a
    bridge channel as "volts" with gauge factor x counts per volt / (4 x
    shunt calibration factor) counts per volt."""
    if recorded and settings.get("conversion_type") == "bridge":
        if key == "conversion_type":
            return "volts"
        if key == "counts_per_volt":
            cpv = settings.get("counts_per_volt", 3200.0 if signed else 2675.0)
            return settings["gauge_factor"] * cpv / (4.0 * settings["shunt_cal_factor"])
    value = settings[key]
    return list(value) if isinstance(value, list) else value


@pytest.mark.parametrize("fmt,data_type,per_scan,sets", ROUND_TRIPS)
def test_round_trip(tmp_path, tavio, fmt, data_type, per_scan, sets):
    rng = np.random.default_rng(sets)
    signed = data_type == "signed"
    counts = rng.integers(-32768 if signed else 0, 32768 if signed else 65536, size=(sets, len(CHANNELS)))
    path = tmp_path / "out.dat"
    with orvela.create(path, fmt, CHANNELS, 1000.0, data_type=data_type, samples_per_scan=per_scan) as w:
        assert w.channel_count == len(CHANNELS) and w.data_type == data_type
        w.write(counts[:10])
        w.write(counts[10:].astype(np.int32))
        assert w.sample_count == sets
        if fmt.lower() != "kepr":
            assert w.samples_per_scan == (per_scan or 1000)
    assert w.closed
    with orvela.open(path) as rec:
        assert rec.format.lower() == fmt.lower()
        assert rec.sample_count == sets and rec.clock_rate == 1000.0
        assert rec.data_type == data_type
        assert np.array_equal(rec.counts(), counts)
        recorded = fmt != "KEPR"
        for channel, settings in zip(rec.channels, CHANNELS):
            got = channel.as_dict()
            for key in RECORDED_KEEPS if recorded else KEPR_KEEPS:
                if key in settings or (recorded and key == "counts_per_volt" and "gauge_factor" in settings):
                    assert got[key] == _expected(settings, key, recorded, signed), key
        # What was written reads as the library reads it.
        lib = support.LibraryReading(tavio, path)
        assert same_bits(rec.eu(), lib.values[2])


def test_channels_of_a_recording_write_the_same_recording(tmp_path, files):
    with orvela.open(files["velmont"]) as rec:
        counts = rec.counts()
        path = tmp_path / "copy.bin"
        with orvela.create(path, rec.format, rec.channels, rec.clock_rate, samples_per_scan=rec.samples_per_scan) as w:
            w.write(counts)
        changed = [dict(c.as_dict(), units="bar") for c in rec.channels]
        eu = rec.eu()
    with orvela.open(path) as copy:
        assert np.array_equal(copy.counts(), counts)
        assert same_bits(copy.eu(), eu)
        assert [c.as_dict() for c in copy.channels] == [c.as_dict() for c in rec.channels]
    with orvela.create(tmp_path / "changed.bin", "Velmont", changed, 10.0):
        pass
    with orvela.open(tmp_path / "changed.bin") as again:
        assert {c.units for c in again.channels} == {"bar"} and again.sample_count == 0


def test_integer_arrays_of_every_kind_are_written(tmp_path):
    path = tmp_path / "kinds.bin"
    expected = []
    with orvela.create(path, "Velmont", [{}, {}], 100.0, samples_per_scan=4) as w:
        for values in (np.array([[1, 2]], dtype=np.int8), np.array([[65535, 0]], dtype=np.uint16),
                       np.array([[3, 4]], dtype=">i4"), np.array([[5, 6]], dtype=np.uint64), [[7, 8], [9, 10]],
                       np.arange(20, dtype=np.int64).reshape(2, 10)[:, ::5], np.zeros((0, 2), dtype=np.int16)):
            w.write(values)
            expected.extend(np.asarray(values).tolist())
    with orvela.open(path) as rec:
        assert rec.counts().tolist() == expected


def test_empty_text_keeps_a_default_and_none_keeps_every_default(tmp_path):
    path = tmp_path / "defaults.bin"
    with orvela.create(path, "Velmont", [{"name": "", "units": None}, {"name": "Two"}], 10.0, data_type="signed"):
        pass
    with orvela.open(path) as rec:
        first, second = rec.channels
        assert (first.name, first.units, second.name) == ("Ch1", "Volts", "Two")
        assert (first.counts_per_volt, first.offset_count, first.conversion_type) == (3200.0, 0, "Polynomial")


# (arguments of create beyond the path, exception, library code, text)
CREATE_ERRORS = [
    (("Tarvik", [{}], 10.0), ValueError, 214, "tavio code 214"),
    (("DIZ", [{}], 10.0), ValueError, None, "orvela.translate"),
    (("KEPR", [{}], 10.0, "signed"), ValueError, None, "no data type"),
    (("KEPR", [{}], 10.0, "unsigned", 10), ValueError, None, "no scans"),
    (("Velmont", [{}] * 129, 10.0), ValueError, 210, "tavio code 210"),
    (("Velmont", [], 10.0), ValueError, None, "at least one channel"),
    (("Velmont", [{}], 0.0), ValueError, None, "clock rate"),
    (("Velmont", [{}], float("nan")), ValueError, None, "clock rate"),
    (("Velmont", [{}], 10.0, "both"), ValueError, None, "data_type"),
    (("Velmont", [{"conversion_type": "type_q"}], 10.0), ValueError, 217, "channel 1: cannot set conversion type"),
    (("Velmont", [{}, {"offset_count": 70000}], 10.0), ValueError, None, "channel 2: cannot set offset count"),
    (("Velmont", [{"polynomial": [0.0] * 11}], 10.0), ValueError, None, "at most 10 coefficients"),
    (("Velmont", [{"polynomial": []}], 10.0), ValueError, None, "1 to 65536 coefficients"),
    (("Velmont", [{"eu_points": [1.0, 2.0, 3.0]}], 10.0), ValueError, 213, "EU calibration point 3"),
    (("Velmont", [{"colour": "red"}], 10.0), ValueError, None, "unknown setting 'colour'"),
    (("Velmont", [{"number": 2}], 10.0), ValueError, None, "its number must be its place"),
    (("Velmont", [{"name": 5}], 10.0), TypeError, None, "channel 1: name must be a str"),
    (("Velmont", [{"adder": "x"}], 10.0), TypeError, None, "must be a number"),
    (("Velmont", {"a": {}}, 10.0), TypeError, None, "list of dicts"),
    (("Velmont", [{}] * 128, 10.0, "unsigned", 16001), ValueError, None, "samples_per_scan must be 1 to 16000"),
    (("Velmont", [{}], 10.0, "unsigned", 0), ValueError, None, "samples_per_scan"),
]


def test_settings_the_library_or_the_format_refuses_raise(tmp_path):
    for args, exception, code, text in CREATE_ERRORS:
        path = tmp_path / "refused.bin"
        with pytest.raises(exception, match=text) as raised:
            orvela.create(path, *args)
        assert getattr(raised.value, "code", None) == code, args
    # Nothing was left open by the refusals.
    with orvela.create(tmp_path / "fine.bin", "Velmont", [{}], 10.0):
        pass


def test_files_that_cannot_be_created_raise_oserror(tmp_path):
    for path, exception in ((tmp_path / "no" / "such" / "x.bin", FileNotFoundError), (tmp_path, IsADirectoryError),
                            ("x" * 300, OSError)):
        with pytest.raises(exception) as raised:
            orvela.create(path, "Velmont", [{}], 10.0)
        assert raised.value.code == 200


def test_writes_the_writer_refuses(tmp_path):
    path = tmp_path / "w.bin"
    w = orvela.create(path, "Velmont", [{}, {}], 10.0, data_type="signed")
    for values, exception, text in (([[1, 2, 3]], ValueError, r"shape \(sample sets, 2\)"),
                                    ([1, 2], ValueError, "shape"),
                                    ([[1.5, 2.0]], TypeError, "integers"),
                                    ([[0, 32768]], ValueError, "sample set 0 of channel 2 holds 32768"),
                                    (np.array([[-32769, 0]]), ValueError, "-32768 to 32767")):
        with pytest.raises(exception, match=text):
            w.write(values)
    with pytest.raises(RuntimeError, match="another Writer is open"):
        orvela.create(tmp_path / "second.bin", "KEPR", [{}], 10.0)
    with pytest.raises(RuntimeError, match="a Writer is open"):
        orvela.translate(path, tmp_path / "t.bin", "KEPR")
    w.write([[-32768, 32767]])
    w.close()
    w.close()
    with pytest.raises(ValueError, match="closed writer"):
        w.write([[0, 0]])
    with orvela.open(path) as rec:
        assert rec.counts().tolist() == [[-32768, 32767]]
    with orvela.create(tmp_path / "second.bin", "KEPR", [{}], 10.0) as w:
        with pytest.raises(ValueError, match="0 to 65535"):
            w.write([[-1]])


def test_translation_into_every_format(tmp_path, files, readings):
    lib = readings["velmont"]
    # A container keeps no polynomials: its "Poly" and "Lin" channels lose
    # theirs.
    # Codes 1 to 4 all write a "Velmont" recording.
    for fmt, code, columns in (("KEPR", 5, [0, 1, 2, 5, 6, 7]), ("Velmont", 1, list(range(8))),
                               ("velmontenhanced", 1, list(range(8))), (4, 1, list(range(8)))):
        out = tmp_path / ("t%s.dat" % fmt)
        orvela.translate(files["velmont"], out, fmt, 3, 30)
        with orvela.open(out) as rec:
            assert rec.sample_count == 27 and rec.format_code == code
            assert np.array_equal(rec.counts(), lib.values[0][3:30])
            assert same_bits(rec.eu()[:, columns], lib.values[2][3:30][:, columns])
    for fmt, header_lines in (("DIZ", 8 + 4), (7, 0)):
        out = tmp_path / "text.txt"
        orvela.translate(os.fspath(files["velmont"]), out, fmt, stop=12)
        lines = out.read_text().splitlines()
        assert len(lines) == header_lines + 12
        values = np.array([[float(v) for v in line.split("\t")[1:]] for line in lines[header_lines:]])
        assert np.allclose(values, lib.values[2][:12], rtol=1e-6, atol=1e-6)
    for args, exception, text in (((files["velmont"], tmp_path / "x", "CSV"), ValueError, "format must be"),
                                  ((files["velmont"], tmp_path / "x", 8), ValueError, "format must be"),
                                  ((files["velmont"], tmp_path / "x", 1, -1), ValueError, "start"),
                                  ((tmp_path / "missing", tmp_path / "x", 1), FileNotFoundError, "tavio code 200"),
                                  ((files["velmont"], tmp_path / "no" / "x", 1), OSError, "into .*tavio code 200")):
        with pytest.raises(exception, match=text):
            orvela.translate(*args)
