"""One case under models of two processes: a model that comes back to its
case (a save, a run, the engine's attach, reload_output) after another
process saved it is refused, on every retry, until it reads the case again;
the other's save stays on disk with every key in one cell. The file is read
apart from any model, through the file library's C API."""
import ctypes
import subprocess
import sys

import pytest

import pytarno
from conftest import BIN_DIR, BUILD_DIR, RunCase

REPLACED = "was replaced on disk since it was read"

# The other process: opens the case, adds pipe P B, marks the first node and
# saves. Prints the new pipe's key.
OTHER = r"""
import sys
import pytarno
case = pytarno.TarnoModel(sys.argv[1], sys.argv[2])
pipe = case.add_component("Pipe", [300.0, 0.0], "B")
min(case.get_all_nodes(), key=lambda node: node.get_key_as_string()).set_comment("by B")
case.save_model_input()
print(pipe.get_key_as_string())
"""

KEY_ELEMENTS = {"H_NODES": "H_node_key", "H_COMPONENTS": "H_comp_key",
                "H_OPE_SPEC_VAL": "Spec_oper_key", "H_COM_SPEC_VAL": "Spec_comm_key",
                "C_COMPONENTS": "C_comp_key", "SIGNAL_LINES": "Sig_line_key",
                "TABLES": "Table_key", "NUMCOLUMNS": "Column_key", "CHARCOLUMNS": "Column_key"}


def save_in_other_process(path):
    run = subprocess.run([sys.executable, "-c", OTHER, str(path), BIN_DIR],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return run.stdout.strip()


def stored_keys(path):
    """The keys of each item and record group of the case file, "Free" cells
    left out."""
    library = ctypes.CDLL(str(BUILD_DIR / "lib" / "libvobex.so"))
    fd = ctypes.c_int(0)
    name = str(path).encode()
    assert library.vobex_open(ctypes.byref(fd), name, name, ord(" "), ord("r")) == 0
    keys = {}
    try:
        for group, element in KEY_ELEMENTS.items():
            count = ctypes.c_int(0)
            assert library.vobex_max_cell_index(ctypes.byref(fd), group.encode(),
                                                ctypes.byref(count)) == 0
            index = (ctypes.c_int * 15)(1, count.value, 1)
            room = ctypes.c_int(8 * max(count.value, 1))
            buffer = ctypes.create_string_buffer(room.value)
            if count.value > 0:
                assert library.vobex_get_string_elements(
                    ctypes.byref(fd), group.encode(), element.encode(), index, None,
                    ctypes.byref(room), buffer) == 0
            texts = [buffer.raw[8 * i:8 * i + 8].decode().rstrip() for i in range(count.value)]
            keys[group] = [key for key in texts if key not in ("Free", "")]
    finally:
        library.vobex_close(ctypes.byref(fd))
    return keys


def expect_other_save_stands(path, pipe_key, reopen=True):
    """Every key in one cell, the other's pipe stored; and, unless this
    process holds the case, its pipe and comment in a model of the case."""
    keys = stored_keys(path)
    for group, stored in keys.items():
        assert len(stored) == len(set(stored)), (group, stored)
    assert pipe_key in keys["H_COMPONENTS"]
    if not reopen:
        return
    reopened = pytarno.TarnoModel(str(path), BIN_DIR)
    assert "by B" in [node.get_comment() for node in reopened.get_all_nodes()]
    reopened.get_component("P B")
    reopened.close()


def refused(call):
    with pytest.raises(RuntimeError) as error:
        call()
    assert REPLACED in str(error.value)


def test_a_closed_model_is_refused_after_another_process_saved(tmp_path, engine):
    case = RunCase(pytarno.TarnoModel(str(tmp_path / "net.tri"), BIN_DIR)).case
    path = case.get_case_path()
    case.close()
    pipe_key = save_in_other_process(path)
    expect_other_save_stands(path, pipe_key)

    case.add_node("Hydraulic node", [0.0, 50.0])
    case.add_component("Pipe", [0.0, 60.0], "A")
    for call in (case.save_model_input, case.save_model_input, case.run_steady,
                 lambda: engine.initialize_engine(case), case.upgrade_model,
                 case.save_model_input):
        refused(call)
        expect_other_save_stands(path, pipe_key)

    case.initialize(path)
    case.add_component("Pipe", [0.0, 60.0], "A")
    case.save_model_input()
    keys = stored_keys(path)
    assert len(keys["H_COMPONENTS"]) == len(set(keys["H_COMPONENTS"])) == 4
    assert pipe_key in keys["H_COMPONENTS"]


def test_a_refused_save_of_an_open_model_stays_refused(tmp_path):
    case = RunCase(pytarno.TarnoModel(str(tmp_path / "net.tri"), BIN_DIR)).case
    path = case.get_case_path()
    # The claim is of this process: the other process opens the case anyway.
    pipe_key = save_in_other_process(path)
    case.get_component("P 1").set_comment("pipe by A")
    for call in (case.save_model_input, case.save_model_input, case.run_steady,
                 case.save_model_input):
        refused(call)
        expect_other_save_stands(path, pipe_key, reopen=False)
    # Read again, the refusal is lifted; the next save keeps what B saved.
    case.reload_input()
    assert "by B" in [node.get_comment() for node in case.get_all_nodes()]
    case.get_component("P 1").set_comment("pipe by A")
    case.save_model_input()
    case.close()
    expect_other_save_stands(path, pipe_key)
    assert pytarno.TarnoModel(path, BIN_DIR).get_component("P 1").get_comment() == "pipe by A"


def test_reload_output_after_close_opens_the_output_again(run_case):
    case = run_case.case
    case.run_steady()
    times = case.get_time_steps()
    case.close()
    case.reload_output()
    assert case.get_time_steps() == times
    assert case.get_component("P 1").get_property("Head").get_series(0)
    case.close()
    # After another process saved the case, its output is gone with it.
    pipe_key = save_in_other_process(case.get_case_path())
    with pytest.raises(RuntimeError, match="^Tarno output file doesn't exist"):
        case.reload_output()
    expect_other_save_stands(case.get_case_path(), pipe_key)


# The other process deletes pipe P 1 and adds pipe P Q; prints P Q's key.
DELETES_P1 = r"""
import sys
import pytarno
case = pytarno.TarnoModel(sys.argv[1], sys.argv[2])
case.delete_component(case.get_component("P 1"))
print(case.add_component("Pipe", [300.0, 0.0], "Q").get_key_as_string())
case.save_model_input()
"""


def test_after_a_refused_save_a_script_keeps_its_new_items_through_reload_input(tmp_path):
    case = RunCase(pytarno.TarnoModel(str(tmp_path / "net.tri"), BIN_DIR)).case
    path = case.get_case_path()
    case.get_component("P 1").get_property("Length").set_scalar(250.0)
    new = case.add_component("Pipe", [0.0, 60.0], "N")
    new.get_property("Length").set_scalar(42.0)
    run = subprocess.run([sys.executable, "-c", DELETES_P1, str(path), BIN_DIR],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    other_key = run.stdout.strip()
    refused(case.save_model_input)
    # P 1, changed here, is gone there: the reload names it and changes nothing.
    for _ in range(2):
        with pytest.raises(RuntimeError, match="^P 1 - H[0-9]{7} was changed in this model "
                                               "and deleted from "):
            case.reload_input()
        assert "P Q" not in case.get_all_components_str()
        assert case.get_component("P 1").get_property("Length").get_scalar_float() == 250.0
        refused(case.save_model_input)
    # The documented way on: drop it, read the case again, save.
    case.delete_component(case.get_component("P 1"))
    case.reload_input()
    assert case.get_component("P Q").get_key_as_string() == other_key
    assert new.get_property("Length").get_scalar_float() == 42.0
    assert "P N" in case.get_all_components_str()
    case.save_model_input()
    case.close()
    keys = stored_keys(path)["H_COMPONENTS"]
    assert len(keys) == len(set(keys)) == 3 and other_key in keys
    reopened = pytarno.TarnoModel(path, BIN_DIR)
    assert "P 1" not in reopened.get_all_components_str()
    assert reopened.get_component("P N").get_property("Length").get_scalar_float() == 42.0
    reopened.get_component("P Q")
