"""Which file a model holds, as a script meets it: a backup tool's touch or a
copy of the same bytes leaves the case the model's own, another version
copied into it in place is another writer's however its times read, and
closed models keep no descriptor of their cases."""
import os
import shutil
import subprocess

import pytest

import pytarno
from conftest import BIN_DIR

REPLACED = "was replaced on disk since it was read"


def pipe_case(path):
    case = pytarno.TarnoModel(str(path), BIN_DIR)
    left = case.add_node("Hydraulic node", [0.0, 0.0])
    right = case.add_node("Hydraulic node", [100.0, 0.0])
    pipe = case.add_component("Pipe", [50.0, 0.0], "1")
    case.connect(pipe, 1, left)
    case.connect(pipe, 2, right)
    pipe.set_comment("first")
    case.save_model_input()
    return case


@pytest.mark.parametrize("change", ["touch", "copy in place", "copy renamed over"])
@pytest.mark.parametrize("closed", [False, True])
def test_the_same_bytes_keep_the_case_the_models_own(tmp_path, change, closed):
    path = tmp_path / "net.tri"
    case = pipe_case(path)
    if closed:
        case.close()
    copy = tmp_path / "copy.bak"
    if change == "touch":
        later = os.stat(path).st_mtime + 3600
        os.utime(path, (later, later))
    elif change == "copy in place":
        shutil.copyfile(path, copy)
        shutil.copyfile(copy, path)
    else:
        shutil.copy2(path, copy)
        os.replace(copy, path)
    case.get_component("P 1").set_comment("by A")
    case.save_model_input()
    del case
    assert pytarno.TarnoModel(str(path), BIN_DIR).get_component("P 1").get_comment() == "by A"


def test_another_version_copied_in_place_with_its_times_is_refused(tmp_path):
    path = tmp_path / "net.tri"
    case = pipe_case(path)
    other = tmp_path / "other.tri"
    shutil.copyfile(path, other)
    writer = pytarno.TarnoModel(str(other), BIN_DIR)
    writer.get_component("P 1").set_comment("by other")
    writer.save_model_input()
    del writer
    before = os.stat(path)
    # What rsync --inplace or a restore leaves: the other's bytes in the
    # same inode, with the case's own times.
    subprocess.run(["cp", str(other), str(path)], check=True)
    os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))
    case.get_component("P 1").set_comment("by A")
    for _ in range(2):
        with pytest.raises(RuntimeError, match=REPLACED):
            case.save_model_input()
        assert path.read_bytes() == other.read_bytes()


def test_closed_models_keep_no_descriptor_of_their_cases(tmp_path):
    kept = []
    before = len(os.listdir("/proc/self/fd"))
    for number in range(50):
        case = pipe_case(tmp_path / ("case%d.tri" % number))
        case.close()
        kept.append(case)
    assert len(os.listdir("/proc/self/fd")) == before
    kept[0].get_component("P 1").set_comment("again")
    kept[0].save_model_input()
