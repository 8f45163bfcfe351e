"""What a script sets is what it reads back: a disused pipe's calculated
specifications, template values, unit factors of case-wide values, the
transient time step and its end, and a relative bin directory, each through a
save and a reopen in a fresh model."""
import math
import os
import pathlib
import subprocess
import sys

import pytest

import pytarno
from conftest import BIN_DIR

CALCULATED = ("Wave speed", "Pipe element count")


def reopen(case):
    path = case.get_case_path()
    case.close()
    return pytarno.TarnoModel(path, BIN_DIR)


def calculated(case, name="P 1"):
    pipe = case.get_component(name)
    return {d: pipe.get_property(d).get_scalar_float() for d in CALCULATED}, pipe.get_num_elements()


@pytest.mark.parametrize("variable, value", [(None, None), ("Time step", 0.005),
                                             ("Bulk modulus", 5.5e8)])
def test_a_disused_pipe_reads_after_a_reopen_what_it_read_before(run_case, variable, value):
    case = run_case.case
    run_case.pipe.set_disused(True)
    case.save_model_input()
    if variable:
        case.get_property(variable).set_scalar(value)
        case.save_model_input()
    before = calculated(case)
    assert before[0]["Wave speed"] > 0 and before[0]["Pipe element count"] == before[1]
    again = reopen(case)
    assert not again.is_modified()
    assert calculated(again) == before
    again.run_steady()
    assert not again.is_modified()
    assert calculated(reopen(again)) == before


def test_a_merge_of_disused_pipes_reads_what_a_save_and_a_reopen_give(run_case):
    case = run_case.case
    case.delete_component(run_case.valve)
    second = case.add_component("Pipe", [150.0, 0.0], "2")
    case.connect(second, 1, run_case.middle)
    case.connect(second, 2, run_case.last)
    second.get_property("Length").set_scalar(300.0)
    second.get_property("Inner diameter").set_scalar(0.3)
    for pipe in (run_case.pipe, second):
        pipe.set_disused(True)
    case.save_model_input()
    case = reopen(case)
    case.merge_pipes(case.get_component("P 1"), case.get_component("P 2"), 0)
    merged = calculated(case)
    assert merged[0]["Wave speed"] == pytest.approx(
        case.get_component("P 1").get_property("Specified wave speed").get_scalar_float())
    case.save_model_input()
    assert calculated(case) == merged
    again = reopen(case)
    assert not again.is_modified()
    assert calculated(again) == merged


def test_a_template_value_that_is_not_wholly_a_number_is_skipped(new_case, tmp_path, capfd):
    case = new_case()
    kept = {name: case.get_property(name).get_scalar_float()
            for name in ("Time step", "Bulk modulus")}
    template = tmp_path / "values.tpl"
    template.write_text("Time step\t0,005\nBulk modulus\t2,2e9\nDensity\t1000\n")
    capfd.readouterr()
    case.add_data_from_template_file(str(template))
    assert capfd.readouterr().out == "invalid stof argument" * 2
    for name, value in kept.items():
        assert case.get_property(name).get_scalar_float() == value
    assert case.validate_model_input() == {}
    case.save_model_input()
    again = reopen(case)
    for name, value in kept.items():
        assert again.get_property(name).get_scalar_float() == value
    assert again.get_property("Density").get_scalar_float() == 1000.0


def test_dimensionless_case_wide_values_have_the_factor_one(new_case):
    case = new_case()
    names = ("Output increment", "Transient mode", "Engineering mode", "Test level",
             "N itermax", "Rheology type", "Debug flag")
    for model in (case, reopen(case)):
        for name in names:
            assert model.get_property(name).get_unit_factor() == 1.0, name
        # Those with a unit keep its factor: "Time step" in min.
        assert model.get_property("Time step").get_unit_factor() == pytest.approx(1 / 60, rel=1e-5)
        model.close()


@pytest.mark.parametrize("bad, text", [(0.0, "0"), (-0.01, "-0.01"), (math.nan, "nan"),
                                       (math.inf, "inf")])
def test_a_time_step_not_positive_and_finite_is_refused_and_reported(run_case, engine, bad,
                                                                     text):
    case = run_case.case
    run_case.transient()
    case.get_property("Time step").set_scalar(bad)
    message = "^Time step must be positive and finite: " + text + "$"
    for attempt in range(2):
        with pytest.raises(RuntimeError, match=message):
            engine.initialize_engine(case)
        with pytest.raises(RuntimeError, match=message):
            case.run_unsteady()
        assert case.validate_model_input()["GENERAL"] == ["Time step"]
    # Stored as set, it is reported after a reopen too.
    case.save_model_input()
    again = reopen(case)
    assert again.validate_model_input()["GENERAL"] == ["Time step"]
    with pytest.raises(RuntimeError, match=message):
        engine.initialize_engine(again)
    again.get_property("Time step").set_scalar(0.01)
    assert "GENERAL" not in again.validate_model_input()
    engine.initialize_engine(again)
    engine.run_steady()
    engine.run_time_step()


def test_the_documented_loop_ends_where_the_transient_run_ends(run_case, engine):
    case = run_case.case
    run_case.transient()
    case.get_property("Simulation time").set_scalar(10.0)
    case.get_property("Time step").set_scalar(0.01)
    case.run_unsteady()
    times = case.get_time_steps()
    assert times[-1] == 10.0
    engine.initialize_engine(case)
    engine.run_steady()
    steps = 0
    while engine.get_current_time() < engine.get_end_time() and steps < 2000:
        engine.run_time_step()
        steps += 1
    assert steps == 1000
    assert engine.get_current_time() == engine.get_end_time() == times[-1]


def test_a_relative_bin_directory_is_found_at_the_open(tmp_path, monkeypatch, engine):
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    monkeypatch.chdir(pathlib.Path(BIN_DIR).parent)
    case = pytarno.TarnoModel(str(tmp_path / "net.tri"), "bin")
    assert case.get_tarnobin() == os.path.realpath(BIN_DIR) + "/"
    a, b = (case.add_node("Hydraulic node", [x, 0.0]) for x in (0.0, 100.0))
    pipe = case.add_component("Pipe", [50.0, 0.0], "1")
    case.connect(pipe, 1, a)
    case.connect(pipe, 2, b)
    pipe.get_property("Length").set_scalar(100.0)
    pipe.get_property("Inner diameter").set_scalar(0.5)
    monkeypatch.chdir(elsewhere)
    case.run_steady()
    assert case.get_component("P 1").get_property("Head").get_series(0)
    engine.initialize_engine(case)
    engine.run_steady()
    assert engine.get_value("P 1", "Length") == 100.0
    engine.close_engine()
    again = reopen(case)
    assert again.get_component("P 1").get_property("Length").get_scalar_float() == 100.0


def test_a_relative_bin_directory_in_another_process(tmp_path):
    """The same in a process of its own that changes its working directory."""
    script = """
import os, sys
import pytarno
case = pytarno.TarnoModel(sys.argv[1], "bin")
os.chdir(sys.argv[2])
case.run_steady()
print(len(case.get_time_steps()))
"""
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    done = subprocess.run([sys.executable, "-c", script, str(tmp_path / "net.tri"),
                           str(elsewhere)], cwd=str(pathlib.Path(BIN_DIR).parent), env=env,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "1"
