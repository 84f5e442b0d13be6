"""The installed module: `cmake --install` into a scratch prefix, then the
module imported from PREFIX/lib/python3.X/dist-packages by a Python started
in a folder without kepr.so.  It must take eu.so and kepr.so of PREFIX/bin
(not of the build) and fit a container's polynomial channel from the default
sensor file of the install, PREFIX/program_files/sensor.xml."""

import os
import subprocess
import sys
import sysconfig

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))

# Run by the installed module's Python: writes a container whose polynomial
# channel names a data set of the installed default sensor file, reads it
# with orvela and with the installed tavio.so, and reports where the
# libraries came from.
CHILD = r"""
import json, os, sys
import numpy as np
import orvela
import support

prefix = sys.argv[1]
bin_dir = os.path.join(prefix, "bin")
tavio, eu = support.load_tavio(bin_dir), support.load_eu(bin_dir)
volts = [-1.0, 0.0, 1.0, 2.0]
eus = [2.0 + 3.0 * v + 0.5 * v * v - v ** 3 for v in volts]
support.edit_default_sensor_file(eu, "installed set", volts, eus)
channels = [{"name": "P", "units": "installed set", "conversion_type": "polynomial"}, {"name": "V", "conversion_type": "volts"}]
counts = np.array([[30000, 1], [32767, 2], [40000, 3]])
support.write_recording(tavio, "c.kepr", "KEPR", channels, 10.0, counts)
lib = support.LibraryReading(tavio, "c.kepr")
with orvela.open("c.kepr") as rec:
    result = {
        "module": orvela.__file__,
        "polynomial": list(rec.channels[0].polynomial),
        "voltage_points": list(rec.channels[0].voltage_points),
        "same_eu": support.same_bits(rec.eu(), lib.values[2]),
        "counts": rec.counts().tolist(),
    }
result["libraries"] = sorted({line.split()[-1] for line in open("/proc/self/maps")
                              if line.rstrip().endswith((".so", ".so.6")) and ("/eu.so" in line or "/kepr.so" in line)})
print(json.dumps(result))
"""


def test_installed_module_reads_containers_with_the_install_s_libraries(tmp_path):
    build = os.environ.get("ORVELA_BUILD_DIR")
    cmake = os.environ.get("CMAKE_COMMAND", "cmake")
    if not build:
        pytest.skip("ORVELA_BUILD_DIR is not set")
    prefix = tmp_path / "prefix"
    # As the other install tests: the component leaves the build's own
    # install_manifest.txt alone.
    subprocess.run([cmake, "--install", build, "--prefix", str(prefix), "--component", "Unspecified"], check=True,
                   stdout=subprocess.DEVNULL)
    manifest = open(os.path.join(build, "install_manifest_Unspecified.txt")).read().splitlines()
    assert str(prefix / "lib" / ("python" + sysconfig.get_python_version()) / "dist-packages" / "orvela" / "kepr.so") \
        in manifest
    version = sysconfig.get_python_version()
    site = prefix / "lib" / ("python" + version) / "dist-packages"
    assert (site / "orvela" / "__init__.py").is_file()
    assert os.path.realpath(site / "orvela" / "kepr.so") == str(prefix / "bin" / "kepr.so")
    work = tmp_path / "work"
    work.mkdir()
    env = {key: value for key, value in os.environ.items() if key not in ("LD_LIBRARY_PATH", "ORVELA_BIN_DIR")}
    env["PYTHONPATH"] = os.pathsep.join([str(site), HERE])
    out = subprocess.run([sys.executable, "-c", CHILD, str(prefix)], cwd=work, env=env, check=True,
                         capture_output=True, text=True).stdout
    import json
    result = json.loads(out.splitlines()[-1])
    assert result["module"].startswith(str(site))
    assert result["libraries"] == [str(prefix / "bin" / "eu.so"), str(prefix / "bin" / "kepr.so")]
    assert result["voltage_points"] == [-1.0, 0.0, 1.0, 2.0]
    assert result["polynomial"] == pytest.approx([2.0, 3.0, 0.5, -1.0], abs=1e-9)
    assert result["same_eu"]
    assert result["counts"] == [[30000, 1], [32767, 2], [40000, 3]]
