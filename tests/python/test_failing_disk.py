"""Saves while the disk fails, from Python: the scenarios of
failing_disk_scenarios.py, each in a process that preloads the system-call
fault shim after whatever the tests already preload (the sanitizer runtimes)."""
import os
import pathlib
import subprocess
import sys

import pytest

from conftest import BIN_DIR, BUILD_DIR

SCRIPT = pathlib.Path(__file__).resolve().parent / "failing_disk_scenarios.py"
SHIM = BUILD_DIR / "lib" / "libsyscall_faults.so"


@pytest.mark.parametrize("scenario", [
    "saved_but_not_durable", "lasting_failure_then_retry", "lasting_failure_then_close"])
def test_save_while_the_disk_fails(scenario, tmp_path):
    assert SHIM.is_file(), "the shim is built with the tests: " + str(SHIM)
    preload = " ".join(filter(None, [os.environ.get("LD_PRELOAD", ""), str(SHIM)]))
    run = subprocess.run([sys.executable, str(SCRIPT), BIN_DIR, str(tmp_path), scenario],
                         env=dict(os.environ, LD_PRELOAD=preload), capture_output=True,
                         text=True)
    assert run.returncode == 0, run.stderr
