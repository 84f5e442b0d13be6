"""Recordings of the Orvela data-acquisition software in Python and NumPy.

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
"""

from ._orvela import (
    Channel,
    ChunkIterator,
    Recording,
    Writer,
    __version__,
    create,
    degc_to_mv,
    mv_to_degc,
    open,
    translate,
)

__all__ = [
    "Channel",
    "Recording",
    "Writer",
    "create",
    "degc_to_mv",
    "mv_to_degc",
    "open",
    "translate",
]
