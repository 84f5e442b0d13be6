"""orvela.mv_to_degc and orvela.degc_to_mv against eu.so's own lookups."""

import numpy as np
import pytest

import orvela
import support

TYPES = {"B": 3, "E": 4, "J": 5, "K": 6, "N": 7, "R": 8, "S": 9, "T": 10}


@pytest.fixture(scope="module")
def eu():
    return support.load_eu()


def test_lookups_are_eu_s_for_every_type(eu):
    rng = np.random.default_rng(7)
    # Inside the tables, past both ends, exact rows, and NaN.
    mv = np.concatenate([rng.uniform(-12.0, 80.0, 2000), [-100.0, 100.0, 0.0, 4.09623, np.nan, -0.0]])
    degc = np.concatenate([rng.uniform(-300.0, 2000.0, 2000), [-1000.0, 5000.0, 0.0, 100.0, 100.5, np.nan]])
    for letter, number in TYPES.items():
        expected_c = np.array([eu.EUlookup_mv2c(v, number) for v in mv])
        expected_mv = np.array([eu.EUlookup_c2mv(v, number) for v in degc])
        for tc_type in (letter, letter.lower(), number, np.int16(number)):
            assert support.same_bits(orvela.mv_to_degc(mv, tc_type), expected_c), tc_type
            assert support.same_bits(orvela.degc_to_mv(degc, tc_type), expected_mv), tc_type


def test_numbers_give_floats_and_arrays_keep_their_shape():
    assert orvela.mv_to_degc(4.09623, "K") == 100.0
    assert isinstance(orvela.degc_to_mv(100, 6), float)
    grid = orvela.degc_to_mv(np.arange(12, dtype=np.int32).reshape(3, 4), "T")
    assert grid.shape == (3, 4) and grid.dtype == np.float64 and grid[0, 0] == 0.0
    assert orvela.mv_to_degc([[0.0], [4.09623]], 6).tolist() == [[0.0], [100.0]]
    assert orvela.mv_to_degc(np.array(4.09623), 6) == 100.0


@pytest.mark.parametrize("tc_type", ["Q", "KK", "", 2, 11, 6.0, None, True])
def test_unknown_types_raise(tc_type):
    with pytest.raises(ValueError, match="tc_type"):
        orvela.mv_to_degc(1.0, tc_type)


def test_values_that_are_not_numbers_raise():
    with pytest.raises(TypeError, match="numbers"):
        orvela.degc_to_mv(["hot"], "K")
