"""Saves from Python while file calls of the operating system fail, run by
test_failing_disk.py in a process that preloads the system-call fault shim
(tests/support/syscall_faults): python3 failing_disk_scenarios.py BIN DIR NAME.
Exits 0 when the scenario NAME holds; an assertion says what did not."""
import ctypes
import shutil
import sys

import pytarno

ALL_CALLS = 0x7ff
SHIM = ctypes.CDLL(None)
SHIM.syscall_faults_call_name.restype = ctypes.c_char_p


class Failing:
    """Fails counted call `first` (and every later one when lasting)."""

    def __init__(self, first, lasting):
        self.first, self.lasting = first, lasting

    def __enter__(self):
        SHIM.syscall_faults_arm(ALL_CALLS, self.first, int(self.lasting), 0)

    def __exit__(self, *exc):
        SHIM.syscall_faults_disarm()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def names(path, bin_dir):
    case = pytarno.TarnoModel(path, bin_dir)
    return sorted(c.get_name() for c in case.get_all_components())


def edited(path, bin_dir):
    case = pytarno.TarnoModel(path, bin_dir)
    case.add_component("Check valve", [20.0, 0.0], "added")
    return case


def save_failing(case, first, lasting):
    with Failing(first, lasting):
        try:
            case.save_model_input()
        except RuntimeError as error:
            return str(error)
    return None


def open_calls(path, bin_dir):
    """The numbers of the opens of a save of the edits: the first is its new
    file's (every write is in the image then), the last but one its
    directory's, after the rename (the last is the model's note of the file
    it saved)."""
    case = edited(path, bin_dir)
    with Failing(0, False):
        case.save_model_input()
    counted = SHIM.syscall_faults_counted()
    return [n for n in range(1, counted + 1) if SHIM.syscall_faults_call_name(n) == b"open"]


def saved_but_not_durable(bin_dir, base, work):
    call = open_calls(work("count.tri"), bin_dir)[-2]
    path = work("case.tri")
    case = edited(path, bin_dir)
    error = save_failing(case, call, False)
    assert error is not None and "may not survive a power loss" in error, error
    assert not case.is_modified(), "the saved case counts as changed"
    case.save_model_input()
    del case
    assert names(path, bin_dir) == ["added", "pipe"]
    # Placed once: deleted, it stays deleted.
    case = pytarno.TarnoModel(path, bin_dir)
    for component in case.get_all_components():
        if component.get_name() == "added":
            case.delete_component(component)
    case.save_model_input()
    del case, component
    assert names(path, bin_dir) == ["pipe"]


def lasting_failure(bin_dir, base, work, then):
    first = open_calls(work("count.tri"), bin_dir)[0]
    path = work("case.tri")
    before = read(path)
    case = edited(path, bin_dir)
    assert save_failing(case, first, True) is not None
    # Still failing: refused again, naming the file.
    error = save_failing(case, 1, True)
    assert error is not None and path in error, error
    assert case.is_modified()
    if then == "retry":
        case.save_model_input()
        del case
        clean = work("clean.tri")
        edited(clean, bin_dir).save_model_input()
        assert read(path) == read(clean), "the retry wrote another case than a clean save"
        assert names(path, bin_dir) == ["added", "pipe"]
    else:
        case.close()
        del case
        assert read(path) == before, "closing wrote what no save completed"
        assert names(path, bin_dir) == ["pipe"]


def main(bin_dir, directory, scenario):
    base = directory + "/base.tri"
    case = pytarno.TarnoModel(base, bin_dir)
    case.add_component("Pipe", [0.0, 0.0], "pipe")
    case.save_model_input()
    del case

    def work(name):
        shutil.copyfile(base, directory + "/" + name)
        return directory + "/" + name

    if scenario == "saved_but_not_durable":
        saved_but_not_durable(bin_dir, base, work)
    else:
        lasting_failure(bin_dir, base, work, scenario.split("_then_")[1])


if __name__ == "__main__":
    main(*sys.argv[1:4])
