"""Upgrade of a case of an older layout from Python, with failures injected
into the file library through its test hook."""
import ctypes
import json
import os
import pathlib
import stat
import subprocess

import pytest

import pytarno
from conftest import BIN_DIR, BUILD_DIR

SOURCE_DIR = pathlib.Path(__file__).resolve().parent.parent.parent
GONE = "is no longer in its case"


@pytest.fixture
def file_library():
    """The test hook of the file library the module is linked with; disarmed
    afterwards."""
    library = ctypes.CDLL(str(BUILD_DIR / "lib" / "libvobex.so"))
    yield library
    library.vobex_test_fail_call(0)


def old_case(directory, name):
    """A saved case of an older layout stamp, with a pipe between two nodes
    and a sensor feeding a controller."""
    settings = json.loads((SOURCE_DIR / "catalogue/template/case_settings.json").read_text())
    settings["groups"]["TARNO"]["Date_time_trf"] = "2019-MAR-04 10:30"
    source = directory / "old_settings.json"
    source.write_text(json.dumps(settings))
    path = directory / name
    subprocess.run([str(BUILD_DIR / "tools" / "template-builder"), str(source),
                    str(SOURCE_DIR / "catalogue/definitions/units.json"), str(path)], check=True)
    case = pytarno.TarnoModel(str(path), BIN_DIR)
    pipe = case.add_component("Pipe", [50.0, 0.0], "1")
    case.connect(pipe, 1, case.add_node("Hydraulic node", [0.0, 0.0]))
    sensor = case.add_component("Sensor", [50.0, 50.0], "S")
    case.connect(pipe, 1, sensor, 1)
    case.connect(sensor, 1, case.add_component("PID controller", [150.0, 50.0], "C"), 1)
    case.save_model_input()
    return path


def upgrade_counted(path, file_library):
    """Upgrades the case at path; the calls of the file library it made."""
    case = pytarno.TarnoModel(str(path), BIN_DIR)
    file_library.vobex_test_fail_call(0)
    case.upgrade_model()
    return file_library.vobex_test_calls_counted()


@pytest.mark.parametrize("call", ["first", "last"])
def test_a_failed_reopen_of_the_upgraded_case_reports_it_and_leaves_the_model_closed(
        tmp_path, file_library, call):
    path = old_case(tmp_path, "old.tri")
    old_bytes = path.read_bytes()
    # The second upgrade of the process is the one repeated below: the first
    # also reads the definitions of the classes.
    upgrade_counted(path, file_library)
    path.write_bytes(old_bytes)
    total = upgrade_counted(path, file_library)
    upgraded = path.read_bytes()
    file_library.vobex_test_fail_call(0)
    opened = pytarno.TarnoModel(str(path), BIN_DIR)
    reopen = file_library.vobex_test_calls_counted()
    names = opened.get_all_components_str()
    del opened

    path.write_bytes(old_bytes)
    case = pytarno.TarnoModel(str(path), BIN_DIR)
    pipe = case.get_component("P 1")
    failing = total - reopen + 1 if call == "first" else total
    file_library.vobex_test_fail_call(failing)
    with pytest.raises(RuntimeError) as failure:
        case.upgrade_model()
    file_library.vobex_test_fail_call(0)
    assert str(failure.value).startswith(
        "The upgrade of " + str(path) + " is complete, but reopening the upgraded case "
        "failed and the model is closed: ")
    assert str(failure.value).endswith("injected failure of call " + str(failing))
    assert path.read_bytes() == upgraded
    assert case.get_all_components() == []
    with pytest.raises(RuntimeError, match=GONE):
        pipe.get_name()
    with pytest.raises(RuntimeError, match="^No case is open to upgrade$"):
        case.upgrade_model()
    assert pytarno.TarnoModel(str(path), BIN_DIR).get_all_components_str() == names
    case.initialize(str(path))
    assert case.get_all_components_str() == names


@pytest.mark.parametrize("mode", [0o600, 0o640, 0o660])
def test_the_upgraded_case_keeps_the_mode_of_the_case_and_links_at_backups_stay(tmp_path, mode):
    path = old_case(tmp_path, "old.tri")
    path.chmod(mode)
    kept = tmp_path / "kept.txt"
    kept.write_text("not a backup")
    backup = tmp_path / "old_old_version.tri"
    backup.symlink_to(kept)
    previous = os.umask(0o022)
    try:
        case = pytarno.TarnoModel(str(path), BIN_DIR)
        case.get_component("P 1").set_comment("saved")
        case.save_model_input()
        assert stat.S_IMODE(path.stat().st_mode) == mode
        saved = path.read_bytes()
        case.upgrade_model()
    finally:
        os.umask(previous)
    assert stat.S_IMODE(path.stat().st_mode) == mode
    assert kept.read_text() == "not a backup"
    assert not backup.is_symlink() and backup.read_bytes() == saved
    assert path.read_bytes() != saved
    assert case.get_component("P 1").get_comment() == "saved"
    del case
    assert pytarno.TarnoModel(str(path), BIN_DIR).get_component("P 1").get_comment() == "saved"
