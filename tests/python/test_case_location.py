"""Where a case is, fixed when it opens: a case opened by a relative path is
the one saved, run, reloaded, attached and upgraded after the script changed
its working directory to one holding another case of that name, and a case
reached through a symbolic link stays behind its link. The case still
reports the path it was given."""
import os

import pytest

import pytarno
from conftest import BIN_DIR, RunCase
from test_upgrade import old_case

# The tests change the working directory.
BIN = os.path.abspath(BIN_DIR)


def contents(directory):
    """Every entry of a directory with what it holds (a link by its target)."""
    return {entry.name: "-> " + os.readlink(entry) if entry.is_symlink() else entry.read_bytes()
            for entry in directory.iterdir()}


def label(case):
    """The comment its nodes carry: tells two cases built alike apart."""
    comments = {node.get_comment() for node in case.get_all_nodes()} - {""}
    return comments.pop() if len(comments) == 1 else comments


def make_case(path, text, old=False):
    if old:
        old_case(path.parent, path.name)
        case = pytarno.TarnoModel(str(path), BIN)
        case.get_all_nodes()[0].set_comment(text)
        case.save_model_input()
    else:
        run = RunCase(pytarno.TarnoModel(str(path), BIN))
        run.first.set_comment(text)
        run.case.save_model_input()


def has_results(case):
    return len(case.get_component("P 1").get_property("Head").get_series(0)) > 0


@pytest.fixture
def two_cases(tmp_path):
    """here/net.tri and there/net.tri, labelled "here" and "there"; there
    also holds an output and a .trx file of its own. Called with old=True for
    cases of an older layout."""
    def make(old=False):
        here, there = tmp_path / "here", tmp_path / "there"
        for directory in (here, there):
            directory.mkdir()
            make_case(directory / "net.tri", directory.name, old)
        (there / "net.tro").write_bytes(b"there's output")
        (there / "net.trx").write_bytes(b"there's trx")
        return here, there
    return make


def edit(case):
    for node in case.get_all_nodes():
        node.set_comment("edited")


def attach(case):
    engine = pytarno.TarnoEngine.get_instance()
    engine.initialize_engine(case)
    try:
        engine.run_steady()
        assert engine.get_value("P 1", "Head 1") > 0
    finally:
        engine.close_engine()


def transient(case):
    for mode, value in (("Engineering mode", 0.0), ("Transient mode", 1.0)):
        case.get_property(mode).set_scalar(value)


def run_there_without_output(case, there):
    # Only the output's lookup names a path while the file is open.
    case.run_steady()
    (there / "net.tro").unlink()


# label, before the change of directory, the call, the label afterwards, a run's output
def close(case, there):
    case.close()


CALLS = [
    ("save", None, lambda case: (edit(case), case.save_model_input()), "edited", False),
    ("save of a closed model", close, lambda case: (edit(case), case.save_model_input()),
     "edited", False),
    ("steady run", None, lambda case: case.run_steady(), "here", True),
    ("transient run", lambda case, there: transient(case), lambda case: case.run_unsteady(),
     "here", True),
    ("reload of the input", close, lambda case: case.reload_input(), "here", False),
    ("reload of the output", run_there_without_output, lambda case: case.reload_output(), "here",
     True),
    ("the engine's attach", None, attach, "here", False),
]


@pytest.mark.parametrize("prepare, call, after, output",
                         [row[1:] for row in CALLS], ids=[row[0] for row in CALLS])
def test_every_call_after_a_change_of_directory_uses_the_opened_case(
        two_cases, monkeypatch, prepare, call, after, output):
    here, there = two_cases()
    monkeypatch.chdir(here)
    case = pytarno.TarnoModel("net.tri", BIN)
    if prepare:
        prepare(case, there)
    there_before = contents(there)
    monkeypatch.chdir(there)
    call(case)
    assert case.get_case_path() == "net.tri"
    assert repr(case) == "<TarnoModel object: net.tri>"
    assert label(case) == after
    if output:
        assert has_results(case)
    assert contents(there) == there_before
    assert (here / "net.tro").exists() == output
    del case
    assert label(pytarno.TarnoModel(str(here / "net.tri"), BIN)) == after


def test_an_upgrade_after_a_change_of_directory_upgrades_the_opened_case(two_cases, monkeypatch):
    here, there = two_cases(old=True)
    there_before = contents(there)
    monkeypatch.chdir(here)
    case = pytarno.TarnoModel("net.tri", BIN)
    monkeypatch.chdir(there)
    case.upgrade_model()
    assert case.get_case_path() == "net.tri"
    assert label(case) == "here"
    edit(case)
    case.save_model_input()
    assert contents(there) == there_before
    assert (here / "net_old_version.tri").exists()
    del case
    assert label(pytarno.TarnoModel(str(here / "net.tri"), BIN)) == "edited"
    # Rebuilt: a second upgrade makes no new backup.
    (here / "net_old_version.tri").unlink()
    pytarno.TarnoModel(str(here / "net.tri"), BIN).upgrade_model()
    assert not (here / "net_old_version.tri").exists()


@pytest.mark.parametrize("old", [False, True], ids=["saved and run", "upgraded"])
def test_a_linked_case_is_changed_behind_its_link(tmp_path, old):
    (tmp_path / "cases").mkdir()
    (tmp_path / "links").mkdir()
    target = tmp_path / "cases" / "target.tri"
    make_case(target, "target", old)
    link = tmp_path / "links" / "net.tri"
    link.symlink_to("../cases/target.tri")
    case = pytarno.TarnoModel(str(link), BIN)
    if old:
        case.upgrade_model()
        assert (tmp_path / "cases" / "target_old_version.tri").exists()
    edit(case)
    case.save_model_input()
    case.run_steady()
    assert case.get_time_steps() == [0.0]
    assert (tmp_path / "cases" / "target.tro").exists()
    assert repr(case) == "<TarnoModel object: " + str(link) + ">"
    del case
    assert contents(tmp_path / "links") == {"net.tri": "-> ../cases/target.tri"}
    assert label(pytarno.TarnoModel(str(target), BIN)) == "edited"
    if old:
        # The target was rebuilt: a second upgrade makes no new backup.
        (tmp_path / "cases" / "target_old_version.tri").unlink()
        pytarno.TarnoModel(str(link), BIN).upgrade_model()
        assert not (tmp_path / "cases" / "target_old_version.tri").exists()
