"""Reading recordings with orvela against the data file library's own
sample-by-sample reader (tavio.so through ctypes) on the same files."""

import os
import threading

import numpy as np
import pytest

import orvela
from support import same_bits

FORMS = ["velmont", "velmont_signed", "velmont_restamped", "velmont_late_stamp", "velmont_empty",
         "enhanced_segments", "keyed_velmont", "keyed_enhanced", "digital", "kepr"]
FORMAT_NAMES = {1: "Velmont", 2: "VelmontEnhanced", 3: "Velmont", 4: "VelmontEnhanced", 5: "KEPR"}


@pytest.mark.parametrize("name", FORMS)
def test_description_is_the_library_s(name, files, readings):
    lib = readings[name]
    with orvela.open(files[name]) as rec:
        assert rec.path == str(files[name])
        assert rec.format_code == lib.format_code
        assert rec.format == FORMAT_NAMES[lib.format_code]
        assert rec.channel_count == lib.channel_count == len(rec.channels)
        assert rec.clock_rate == lib.clock_rate
        assert rec.samples_per_scan == lib.samples_per_scan
        assert rec.sample_count == lib.sample_count == len(rec)
        assert rec.digital == lib.digital
        if not lib.digital:
            assert rec.data_type == ("signed" if lib.data_type else "unsigned")
        assert rec.start == lib.start
        for number, (channel, expected) in enumerate(zip(rec.channels, lib.channels), 1):
            assert channel.number == number
            got = channel.as_dict()
            assert got == {k: list(v) if isinstance(v, tuple) else v for k, v in expected.items()}, number
            assert channel.polynomial == expected["polynomial"]


@pytest.mark.parametrize("name", FORMS)
def test_values_are_the_library_s_bit_for_bit(name, files, readings):
    lib = readings[name]
    with orvela.open(files[name]) as rec:
        counts = rec.counts()
        assert counts.dtype == np.int32 and counts.shape == (lib.sample_count, lib.channel_count)
        assert np.array_equal(counts, lib.values[0])
        for mode, values in ((1, rec.volts()), (2, rec.eu())):
            assert values.dtype == np.float64
            assert same_bits(values, lib.values[mode]), "mode %d" % mode
        times = rec.times()
        if rec.start is None:
            # No times from the library: the time since the first sample set.
            assert same_bits(times, np.arange(lib.sample_count) * (1.0 / rec.clock_rate))
        else:
            assert same_bits(times, lib.times)


# (start, stop, channels): slices with Python's rules, channels by number
# and name in any order, repeated, and single channels; a thermocouple read
# without its reference channel, within one scan and across scans.
SELECTIONS = [
    (0, None, None),
    (5, 17, [3, 1]),
    (-10, None, ["Poly", 1, "Poly"]),
    (None, -35, "Lin"),
    (3, 5, ["Tc"]),
    (6, 30, ["TcF", "Bridge"]),
    (-1000, 3, 2),
    (30, 10, None),
    (100, 200, [8]),
    (np.int64(2), np.int32(9), np.array([8, 7])),
]


@pytest.mark.parametrize("start,stop,channels", SELECTIONS)
def test_slices_and_channel_selections(files, start, stop, channels, readings):
    lib = readings["velmont"]
    names = [c["name"] for c in lib.channels]
    if channels is None:
        columns = list(range(len(names)))
    else:
        items = [channels] if isinstance(channels, (int, str)) else list(channels)
        columns = [names.index(c) if isinstance(c, str) else int(c) - 1 for c in items]
    rows = slice(start, stop)
    with orvela.open(files["velmont"]) as rec:
        assert np.array_equal(rec.counts(start, stop, channels), lib.values[0][rows][:, columns])
        assert same_bits(rec.volts(start, stop, channels), lib.values[1][rows][:, columns])
        assert same_bits(rec.eu(start=start, stop=stop, channels=channels), lib.values[2][rows][:, columns])
        assert same_bits(rec.times(start, stop), lib.times[rows])


def test_segmented_and_digital_selections(files, readings):
    for name, channels in (("enhanced_segments", [5, 1, 4]), ("digital", [33, 17, 1, 16]),
                           ("keyed_enhanced", [4, 2])):
        lib = readings[name]
        columns = [c - 1 for c in channels]
        with orvela.open(files[name]) as rec:
            for start, stop in ((1, -1), (2, 3), (0, None)):
                assert np.array_equal(rec.counts(start, stop, channels), lib.values[0][start:stop][:, columns])
                assert same_bits(rec.eu(start, stop, channels), lib.values[2][start:stop][:, columns])


@pytest.mark.parametrize("size", [1, 7, 13, 39, 40, 1000])
def test_chunks_cover_the_recording(files, readings, size):
    lib = readings["velmont"]
    with orvela.open(files["velmont"]) as rec:
        pieces = list(rec.chunks(size))
        assert [first for first, _ in pieces] == list(range(0, lib.sample_count, size))
        assert all(len(piece) == min(size, lib.sample_count - first) for first, piece in pieces)
        assert same_bits(np.concatenate([piece for _, piece in pieces]), lib.values[2])
        counts = np.concatenate([p for _, p in rec.chunks(size, kind="counts", channels=["Lin", 1])])
        assert np.array_equal(counts, lib.values[0][:, [4, 0]])
        volts = [p for _, p in rec.chunks(size, "volts", start=5, stop=-5)]
        assert same_bits(np.concatenate(volts), lib.values[1][5:-5])


def test_two_recordings_open_at_once_keep_their_own_data(files, readings):
    a_lib, b_lib = readings["velmont"], readings["kepr"]
    with orvela.open(files["velmont"]) as a, orvela.open(files["kepr"]) as b, orvela.open(files["velmont"]) as c:
        a_pieces, b_pieces, c_pieces = a.chunks(6), b.chunks(4), c.chunks(9, "counts")
        got = {"a": [], "b": [], "c": []}
        for _ in range(10):
            for key, it in (("a", a_pieces), ("b", b_pieces), ("c", c_pieces)):
                piece = next(it, None)
                if piece is not None:
                    got[key].append(piece[1])
        assert same_bits(np.concatenate(got["a"]), a_lib.values[2])
        assert same_bits(np.concatenate(got["b"]), b_lib.values[2])
        assert np.array_equal(np.concatenate(got["c"]), a_lib.values[0])

        # The same from threads, the reads running side by side.
        results = {}

        def read(key, rec):
            results[key] = [rec.eu() for _ in range(50)]

        threads = [threading.Thread(target=read, args=(key, rec)) for key, rec in (("a", a), ("b", b), ("c", c))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert all(same_bits(v, a_lib.values[2]) for v in results["a"] + results["c"])
        assert all(same_bits(v, b_lib.values[2]) for v in results["b"])


def test_reads_of_a_cut_file_give_zeros_where_bytes_are_missing(files, tmp_path, readings):
    lib = readings["velmont"]
    path = tmp_path / "cut.bin"
    path.write_bytes(files["velmont"].read_bytes())
    with orvela.open(path) as rec:
        size = os.path.getsize(path)
        os.truncate(path, size - 100)
        counts = rec.counts()
    assert np.array_equal(counts[:-10], lib.values[0][:-10])
    assert counts[-1].tolist() == [0] * 8


# (what is opened, exception, library code, text in the message)
def _open_cases(tmp_path):
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    short = tmp_path / "short.bin"
    short.write_bytes(b"abc")
    listing = tmp_path / "list.bin"
    listing.write_bytes(b"LIST" + bytes(60))
    damaged = tmp_path / "damaged.bin"
    damaged.write_bytes(bytes([0, 0]) + bytes(2000))
    keyed = tmp_path / "keyed.bin"
    import support
    support.keyed_recording(keyed, "Tarvik", 1, 1, 0, 10, b"")
    return [
        (tmp_path / "missing.bin", FileNotFoundError, 200, "tavio code 200"),
        (tmp_path, IsADirectoryError, 200, "tavio code 200"),
        (fifo, OSError, 200, "not a regular file"),
        (short, ValueError, 200, "tavio code 200"),
        (listing, ValueError, 200, "tavio code 200"),
        (damaged, ValueError, 200, "tavio code 200"),
        (keyed, ValueError, 212, "tavio code 212: the keyed header names an unknown format"),
    ]


def test_files_that_cannot_be_read_raise_with_the_library_s_reason(tmp_path):
    for path, exception, code, text in _open_cases(tmp_path):
        with pytest.raises(exception) as raised:
            orvela.open(path)
        assert raised.value.code == code, path
        assert text in str(raised.value), path
        if isinstance(raised.value, OSError):
            assert raised.value.filename == str(path) if raised.value.errno else str(path) in str(raised.value)


def test_wrong_arguments_raise(files):
    with orvela.open(files["velmont"]) as rec:
        for channels, exception, text in ((0, IndexError, "tavio code 210"), ([1, 9], IndexError, "not within 1 to 8"),
                                          ("Nope", KeyError, "no channel is named 'Nope'"),
                                          (1.5, TypeError, "by number"), ([True], TypeError, "bool")):
            with pytest.raises(exception, match=text):
                rec.counts(channels=channels)
        with pytest.raises(TypeError):
            rec.eu("a")
        with pytest.raises(ValueError, match="size"):
            rec.chunks(0)
        with pytest.raises(ValueError, match="kind"):
            rec.chunks(10, "raw")
    for method in (rec.counts, rec.volts, rec.eu, rec.times, lambda: next(rec.chunks(5))):
        with pytest.raises(ValueError, match="closed"):
            method()
    assert rec.closed and rec.channel_count == 8  # the description stays
    rec.close()


def test_names_two_channels_share_must_be_given_by_number(tmp_path, tavio):
    import support
    path = tmp_path / "twins.bin"
    support.write_recording(tavio, path, "Velmont", [{"name": "Same"}, {"name": "Same"}], 10.0,
                            np.array([[1, 2]]), samples_per_scan=1)
    with orvela.open(path) as rec:
        with pytest.raises(ValueError, match="channels 1 and 2 are both named 'Same'"):
            rec.counts(channels="Same")
        assert rec.counts(channels=[2, 1]).tolist() == [[2, 1]]
