"""Runs of the stand-in computation programs and their results as a script
reads them: output times, series and extremes of a pipe (element points
included) and of a node, messages, the version text, reloads, and results
bound item by item."""
import contextlib
import multiprocessing
import os
import shutil
import signal
import time

import pytest

import pytarno
from conftest import RunCase

NOT_LOADED = "Data is not loaded yet, please load data first"


def head_of(item):
    return item.get_property("Head")


def test_steady_run_binds_times_series_and_extremes(run_case):
    case = run_case.case
    case.run_steady()
    assert case.get_time_steps() == [0.0]
    assert case.get_tarno_version() == "lomar.exe stand-in 1.0.0"
    head = head_of(run_case.pipe)
    points = run_case.pipe.get_num_elements() + 1
    along = head.get_series_pipe()
    assert len(along) == points and all(len(series) == 1 for series in along)
    assert [head.get_series(k) for k in range(points)] == along
    # One value per element point, a tenth apart (the programs' formula).
    values = [series[0] for series in along]
    assert [round(b - a, 3) for a, b in zip(values, values[1:])] == [0.1] * (points - 1)
    assert head.get_extr_min_pipe() == pytest.approx(values)
    assert head.get_extr_max_pipe() == pytest.approx(values)
    assert head.get_extr_tmin_pipe() == [0.0] * points
    node_head = head_of(run_case.middle)
    assert len(node_head.get_series()) == 1
    assert node_head.get_extr_min() == node_head.get_extr_max() == node_head.get_series()[0]


def test_transient_run_gives_every_output_time(run_case):
    case = run_case.case
    run_case.transient()
    case.run_unsteady()
    times = case.get_time_steps()
    assert len(times) > 1 and times == sorted(times)
    assert case.get_tarno_version() == "unlomar.exe stand-in 1.0.0"
    head = head_of(run_case.pipe)
    for k, series in enumerate(head.get_series_pipe()):
        assert len(series) == len(times)
        assert head.get_extr_min(k) == min(series) and head.get_extr_max(k) == max(series)
        assert head.get_extr_tmin(k) == times[series.index(min(series))]
        assert head.get_extr_tmax(k) == times[series.index(max(series))]
    assert len(head_of(run_case.last).get_series()) == len(times)


def test_messages_of_a_run_reach_the_items(run_case):
    case = run_case.case
    run_case.pipe.add_keyword("lomar:message=W")
    run_case.transient()
    run_case.valve.add_keyword("unlomar:message=E")
    case.run_unsteady()
    assert run_case.pipe.get_message_type() == ["W"]
    assert run_case.valve.get_message_type() == ["E"]
    # Loaded once per model object: asking again adds nothing.
    case.load_steady_messages()
    case.load_unsteady_messages()
    assert run_case.pipe.get_message_type() == ["W"]
    assert len(run_case.valve.get_messages()) == 1


@pytest.mark.parametrize("switch, text", [
    ("lomar:exit=3", "Process exit code: 3"),
    ("lomar:signal=9", "Process exit code: -"),
])
def test_a_failing_run_raises_the_runners_text_and_the_case_runs_again(run_case, switch, text):
    case = run_case.case
    run_case.pipe.add_keyword(switch)
    with pytest.raises(RuntimeError, match="^" + text):
        case.run_steady()
    # A removed keyword alone does not make the item count as changed.
    run_case.pipe.remove_keyword(switch)
    run_case.pipe.set_modified(True)
    case.run_steady()
    assert case.get_time_steps() == [0.0]


def test_state_refusals_before_any_output(run_case):
    case = run_case.case
    with pytest.raises(RuntimeError, match="^Output data not loaded$"):
        case.get_time_steps()
    with pytest.raises(RuntimeError, match="^Tarno output file doesn't exist"):
        case.reload_output()
    with pytest.raises(RuntimeError, match="^Model is not set to transient mode$"):
        case.run_unsteady()
    with pytest.raises(RuntimeError, match="^" + NOT_LOADED + "$"):
        head_of(run_case.pipe).get_series(0)


def test_reload_output_keeps_the_same_objects_and_values(run_case):
    case = run_case.case
    case.run_steady()
    head = head_of(run_case.pipe)
    before = head.get_series_pipe()
    case.reload_output()
    assert head is head_of(run_case.pipe)
    assert head.get_series_pipe() == before


def test_results_dropped_by_the_case_give_the_parts_answer(run_case):
    case = run_case.case
    case.run_steady()
    head = head_of(run_case.pipe)
    node_head = head_of(run_case.middle)
    case.close()
    with pytest.raises(RuntimeError, match="^" + NOT_LOADED + "$"):
        head.get_series(1)
    with pytest.raises(RuntimeError, match="^Data not loaded$"):
        node_head.get_extr_max()
    # A save deletes the output; the case runs again from there.
    case.reload_input()
    case.set_modified(True)
    case.save_model_input()
    with pytest.raises(RuntimeError, match="^" + NOT_LOADED + "$"):
        node_head.get_series()
    case.run_steady()
    assert len(node_head.get_series()) == 1


def test_a_save_keeps_the_bound_results_readable_until_the_next_run(run_case):
    case = run_case.case
    case.run_steady()
    head, node_head = head_of(run_case.pipe), head_of(run_case.middle)
    along, at_node = head.get_series_pipe(), node_head.get_series()
    output = case.get_case_path()[:-3] + "tro"
    run_case.pipe.get_property("Inner diameter").set_scalar(0.4)
    case.save_model_input()
    assert not os.path.exists(output)
    gone = pytest.raises(RuntimeError, match="^Tarno output file doesn't exist")
    for call, outcome in ((case.reload_output, gone), (case.get_tarno_version, gone),
                          (case.reload_input, contextlib.nullcontext())):
        with outcome:
            call()
        assert head.get_series_pipe() == along and node_head.get_series() == at_node
        assert node_head.get_extr_max() == at_node[0] and case.get_time_steps() == [0.0]
    # The next run binds its own results to the same objects.
    case.run_steady()
    assert head is head_of(run_case.pipe) and len(head.get_series_pipe()) == len(along)


def test_disused_items_are_bound_one_by_one(run_case):
    case = run_case.case
    run_case.pipe.set_disused(True)
    run_case.middle.set_disused(True)
    case.run_steady()
    run_case.pipe.set_disused(False)
    run_case.middle.set_disused(False)
    head = head_of(run_case.pipe)
    with pytest.raises(RuntimeError, match=NOT_LOADED):
        head.get_series(0)
    case.read_prop_output(head)
    assert len(head.get_series(0)) == 1
    flow = run_case.pipe.get_property("Discharge 2")
    with pytest.raises(RuntimeError, match=NOT_LOADED):
        flow.get_series()
    case.read_component_output(run_case.pipe)
    assert len(flow.get_series()) == 1
    node_head = head_of(run_case.middle)
    with pytest.raises(RuntimeError, match=NOT_LOADED):
        node_head.get_series()
    case.read_node_output(run_case.middle)
    assert len(node_head.get_series()) == 1


def test_results_are_never_bound_to_what_the_case_does_not_hold(run_case, new_case):
    case = run_case.case
    case.run_steady()
    other = RunCase(new_case("other.tri"))
    with pytest.raises(ValueError, match="is not a property of an item of this Tarno model"):
        case.read_prop_output(head_of(other.pipe))
    with pytest.raises(ValueError, match="is not a property of an item of this Tarno model"):
        case.read_prop_output(pytarno.TarnoProperty())
    with pytest.raises(ValueError, match="does not exist in Tarno model"):
        case.read_node_output(pytarno.TarnoNode())
    # The copy that a split hands out stays unbound: the case's node is bound.
    copy = case.split_pipe(run_case.pipe, 40.0)
    name = copy.get_complete_name_spec()
    case.read_node_output(copy)
    with pytest.raises(RuntimeError, match=NOT_LOADED):
        head_of(copy).get_series()
    with pytest.raises(ValueError, match="is not a property of an item of this Tarno model"):
        case.read_prop_output(head_of(copy))
    case.reload_output()
    case.close()
    # What the copy holds never reached the dropped blocks.
    assert head_of(copy).get_description() == "Head"
    assert case.get_node(name) is not copy


def test_a_run_on_a_case_kept_by_its_objects_only(run_case):
    pipe = run_case.pipe
    case = run_case.case
    del run_case
    case.run_steady()
    head = head_of(pipe)
    del case
    assert len(head.get_series(0)) == 1


def test_a_run_whose_program_writes_nothing_fails_and_the_case_runs_again(run_case):
    case = run_case.case
    run_case.transient()
    run_case.pipe.add_keyword("unlomar:no-output")
    # The steady output in place is not the transient program's.
    for _ in range(2):
        with pytest.raises(RuntimeError, match=r"^Error: .*net\.tro does not exist$"):
            case.run_unsteady()
    run_case.pipe.remove_keyword("unlomar:no-output")
    run_case.pipe.set_modified(True)
    case.run_unsteady()
    assert len(case.get_time_steps()) > 1
    assert case.get_tarno_version() == "unlomar.exe stand-in 1.0.0"


def _sweep_worker(case_path, bin_dir):
    case = pytarno.TarnoModel(case_path, bin_dir)
    case.run_unsteady()


def _has_ended(pid):
    # A zombie that no one reaps (a container's first process may not) has ended too.
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, IndexError):
        return True


def _wait_until(condition, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.02)
    return condition()


def test_a_terminated_sweep_worker_takes_its_program_along(tmp_path, bin_dir):
    """A worker of a parameter sweep terminated during run_unsteady (as a
    process pool's terminate does) leaves no program behind that would put
    its output over the one of the variant's next run."""
    own_bin = tmp_path / "bin"
    own_bin.mkdir()
    for name in ("tarnodef.dat", "untitled.tri", "lomar.exe", "unlomar.exe"):
        shutil.copy(os.path.join(bin_dir, name), own_bin / name)
    case_path = str(tmp_path / "net.tri")
    variant = RunCase(pytarno.TarnoModel(case_path, str(own_bin) + "/"))
    variant.transient()
    variant.case.run_unsteady()
    del variant
    stale = tmp_path / "stale.tro"
    shutil.copy(tmp_path / "net.tro", stale)
    pid_file, go = tmp_path / "program.pid", tmp_path / "go"
    program = own_bin / "unlomar.exe"
    program.unlink()
    program.write_text(f'#!/bin/sh\necho $$ > "{pid_file}.x" && mv "{pid_file}.x" "{pid_file}"\n'
                       f'while [ ! -e "{go}" ]; do sleep 0.05; done\nmv "{stale}" "$2"\n')
    program.chmod(0o755)
    worker = multiprocessing.get_context("fork").Process(
        target=_sweep_worker, args=(case_path, str(own_bin) + "/"))
    worker.start()
    assert _wait_until(pid_file.exists), "the program did not start"
    started = int(pid_file.read_text())
    worker.terminate()
    worker.join()
    assert worker.exitcode == -signal.SIGTERM
    try:
        assert _wait_until(lambda: _has_ended(started)), "the program outlived its run"
    finally:
        # A new file: a shell still reading the script must not read the program.
        program.unlink()
        shutil.copy(os.path.join(bin_dir, "unlomar.exe"), program)
        case = pytarno.TarnoModel(case_path, str(own_bin) + "/")
        case.get_component("P 1").get_property("Inner diameter").set_scalar(0.6)
        case.run_unsteady()
        fresh = (tmp_path / "net.tro").read_bytes()
        go.write_text("go\n")
        _wait_until(lambda: _has_ended(started))
    assert (tmp_path / "net.tro").read_bytes() == fresh
    del case
    reopened = pytarno.TarnoModel(case_path, str(own_bin) + "/")
    reopened.reload_output()
    assert reopened.get_tarno_version() == "unlomar.exe stand-in 1.0.0"
