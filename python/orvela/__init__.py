# The package's text is the compiled module's, written once in module.cpp.
from ._orvela import __doc__  # noqa: F401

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
