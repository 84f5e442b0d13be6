"""Recordings of every form the data file library reads, made once per test
session, and what the library's own sample-by-sample reader gives for each."""

import struct

import numpy as np
import pytest

import support

RNG_SEED = 20240611


def _words(rng, sets, channels, signed=False):
    if signed:
        return rng.integers(-32768, 32768, size=(sets, channels), dtype=np.int64)
    return rng.integers(0, 65536, size=(sets, channels), dtype=np.int64)


# Channels of the unsigned "Velmont" recording: a thermocouple reference,
# thermocouples with it (Celsius, Fahrenheit) and without (Kelvin), and every
# other conversion rule.
VELMONT_CHANNELS = [
    {"name": "Cold", "units": "degC", "conversion_type": "TC_Reference", "counts_per_volt": 1000.0,
     "offset_count": 0},
    {"name": "Tc", "units": "degC", "conversion_type": "type_k", "reference": "Cold", "counts_per_volt": 1.0e6},
    {"name": "TcF", "units": "degF", "conversion_type": "Type_J", "reference": "Cold", "counts_per_volt": 2.0e5,
     "adder": 0.5},
    {"name": "Poly", "units": "bar", "conversion_type": "polynomial", "polynomial": [0.5, 12.0, 0.3, -0.01],
     "voltage_points": [-10.0, -1.0, 1.0, 10.0], "eu_points": [-1.0, 0.0, 1.0, 2.0]},
    {"name": "Lin", "units": "kN", "conversion_type": "linear", "polynomial": [-1.0, 5.0], "adder": 0.25},
    {"name": "Bridge", "units": "ue", "conversion_type": "bridge", "shunt_cal_factor": 1.5, "gauge_factor": 2.1},
    {"name": "Volts", "units": "V", "conversion_type": "volts", "adder": -0.5},
    {"name": "TcNoRef", "units": "K", "conversion_type": "type_t"},
]


def _header_bytes(path, channels):
    """Length of a fixed header: the four lists end with a VT each, then 266
    bytes per channel."""
    data = open(path, "rb").read()
    pos = 1015
    for _ in range(4):
        pos = data.index(b"\v", pos) + 1
    return pos + 266 * channels


def _restamp(path, channels, samples_per_scan, stamps):
    """Overwrites the scan stamps of a "Velmont" file: {scan: stamp bytes}."""
    header = _header_bytes(path, channels)
    block = 24 + samples_per_scan * channels * 2
    with open(path, "r+b") as f:
        for scan, value in stamps.items():
            f.seek(header + scan * block)
            f.write(value)


def _build(tavio, d):
    rng = np.random.default_rng(RNG_SEED)
    files = {}

    path = d / "velmont.bin"
    support.write_recording(tavio, path, "Velmont", VELMONT_CHANNELS, 1000.0, _words(rng, 40, 8), samples_per_scan=7)
    files["velmont"] = path

    path = d / "velmont_signed.bin"
    channels = [
        {"name": "Ref", "units": "C", "conversion_type": "tc_reference", "counts_per_volt": 100.0},
        {"name": "TcS", "units": "F", "conversion_type": "type_s", "reference": "Ref"},
        {"name": "Poly", "conversion_type": "Polynomial", "polynomial": [1.0, -2.0, 0.5]},
        {"name": "Lin", "conversion_type": "LINEAR", "polynomial": [3.0, 0.5]},
    ]
    support.write_recording(tavio, path, "Velmont", channels, 12.5, _words(rng, 23, 4, signed=True), data_type=1,
                            samples_per_scan=5)
    files["velmont_signed"] = path

    # Scan stamps that are set restart the time base; a recording whose first
    # scan has none counts from index -1 until one is set.
    for name, stamps in (("velmont_restamped", {0: support.stamp(31, 9, 5, 7, 2500), 2: support.stamp(31, 10, 0, 0)}),
                         ("velmont_late_stamp", {0: bytes(24), 3: support.stamp(364, 23, 59, 59, 9999)})):
        path = d / (name + ".bin")
        support.write_recording(tavio, path, "Velmont", VELMONT_CHANNELS[:2], 100.0, _words(rng, 19, 2),
                                samples_per_scan=4)
        _restamp(path, 2, 4, stamps)
        files[name] = path

    path = d / "velmont_empty.bin"
    support.write_recording(tavio, path, "Velmont", VELMONT_CHANNELS[:3], 10.0, np.zeros((0, 3)), samples_per_scan=3)
    files["velmont_empty"] = path

    path = d / "enhanced_segments.bin"
    channels = [
        {"name": "Tc", "units": "degC", "conversion_type": "type_e", "reference": "Ref", "counts_per_volt": 5.0e5},
        {"name": "Lin", "conversion_type": "linear", "polynomial": [0.0, 2.0]},
        {"name": "Poly", "conversion_type": "polynomial", "polynomial": [0.0, 1.0, 1.0]},
        {"name": "Ref", "units": "degC", "conversion_type": "TC_Reference", "counts_per_volt": 1000.0,
         "offset_count": 0},
        {"name": "V", "conversion_type": "none"},
    ]
    support.write_recording(tavio, path, "VelmontEnhanced", channels, 250.0, _words(rng, 25, 5), samples_per_scan=6,
                            segments=[2, 3])
    files["enhanced_segments"] = path

    # Keyed headers: "Velmont" with scan stamps (the library gives no times for
    # keyed files), and a signed, segmented "VelmontEnhanced" with a data
    # header and a trailing part of a block.
    path = d / "keyed_velmont.bin"
    words = _words(rng, 20, 3).astype("<u2")
    data = b"".join(support.stamp(1, 2, 3, 4) + words[s * 4:(s + 1) * 4].tobytes() for s in range(5))
    support.keyed_recording(path, "Velmont", 3, 4, 0, 50, data, scan_header=24, names=["A", "B", "C"],
                            counts_per_volt=[1000.0, 2000.0], offsets=[100, 200, 300])
    files["keyed_velmont"] = path

    path = d / "keyed_enhanced.bin"
    words = _words(rng, 18, 4, signed=True).astype("<i2")
    blocks = []
    for s in range(6):
        scan = words[s * 3:(s + 1) * 3]
        blocks.append(scan[:, :1].tobytes() + scan[:, 1:].tobytes())  # segment 0 then segment 1
    data = support.stamp(5, 6, 7, 8) + b"".join(blocks) + b"\x01\x02\x03"
    support.keyed_recording(path, "velmontenhanced", 4, 3, 1, 20, data, data_header=24, segments=[1, 3])
    files["keyed_enhanced"] = path

    # Digital: 33 one-bit channels in 2 words per set (channel 33 has none).
    path = d / "digital.bin"
    support.write_recording(tavio, path, "Velmont", [{} for _ in range(33)], 100.0, np.zeros((0, 33)),
                            samples_per_scan=4)
    with open(path, "r+b") as f:
        f.seek(6)
        f.write(struct.pack("<H", 0x84))
        f.seek(0, 2)
        for s in range(3):
            f.write((support.stamp(2, 0, 0, 0) if s == 0 else bytes(24)) + _words(rng, 4, 2).astype("<u2").tobytes())
    files["digital"] = path

    path = d / "container.kepr"
    channels = [
        {"name": "Ref", "units": "degC", "conversion_type": "TC_Reference", "counts_per_volt": 1000.0,
         "offset_count": 0},
        {"name": "Tc", "units": "degC", "conversion_type": "type_k", "reference": "Ref", "counts_per_volt": 1.0e6},
        {"name": "Lin", "units": "mm", "conversion_type": "linear", "adder": 1.5},
        {"name": "Volts", "conversion_type": "volts", "offset_count": 1000, "counts_per_volt": 3000.0},
    ]
    support.write_recording(tavio, path, "KEPR", channels, 500.0, _words(rng, 30, 4))
    files["kepr"] = path
    return files


@pytest.fixture(scope="session")
def tavio():
    return support.load_tavio()


@pytest.fixture(scope="session")
def files(tmp_path_factory, tavio):
    """{name: path} of a recording of every form."""
    return _build(tavio, tmp_path_factory.mktemp("recordings"))


@pytest.fixture(scope="session")
def readings(files, tavio):
    """{name: support.LibraryReading} of every recording."""
    return {name: support.LibraryReading(tavio, path) for name, path in files.items()}
