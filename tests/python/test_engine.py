"""TarnoEngine: the process-wide engine from Python, the case it keeps alive
while attached, and creating a new case through the class."""
import gc
import math
import os

import pytest

import weakref

import pytarno
from conftest import RunCase

ENGINE = pytarno.TarnoEngine


def test_the_class_and_its_one_object():
    with pytest.raises(TypeError, match="^pytarno.TarnoEngine: No constructor defined!$"):
        ENGINE()
    first = ENGINE.get_instance()
    assert ENGINE.get_instance() is first
    assert first.get_instance() is first
    assert repr(first) == "<TarnoEngine object>"


def test_steps_with_values_by_name_and_by_component(engine, run_case):
    engine.initialize_engine(run_case.case)
    engine.run_steady()
    pipe = run_case.pipe
    start = engine.get_start_time()
    assert engine.get_current_time() == start
    assert engine.get_end_time() > start and engine.get_delta_t() > 0
    steady = engine.get_value("P 1", "Head 1")
    assert engine.get_value(pipe, "Head 1") == steady
    along = engine.get_vector("P 1", "Head")
    assert len(along) == pipe.get_num_elements() + 1
    assert engine.get_vector(pipe, "Head") == along
    for step in range(1, 4):
        engine.set_value("P 1", "Length", 100.0 + step)
        engine.set_value(pipe, "Inner diameter", 0.5)
        engine.run_time_step()
        assert engine.get_current_time() == pytest.approx(start + step * engine.get_delta_t())
    # Three steps later, the value moved by its step and the set length.
    assert engine.get_value("P 1", "Head 1") == pytest.approx(steady + 3 + 0.003, abs=1e-6)
    engine.finish_unsteady()
    engine.close_engine()


def test_engine_refusals(engine, run_case):
    engine.initialize_engine(run_case.case)
    with pytest.raises(RuntimeError, match="^Steady not run$"):
        engine.run_time_step()
    engine.run_steady()
    with pytest.raises(ValueError, match="does not exist in TarnoModel object"):
        engine.get_value("P none", "Head 1")
    with pytest.raises(RuntimeError, match="^Head 9 does not exist$"):
        engine.get_value("P 1", "Head 9")
    for value in (math.nan, math.inf, -math.inf):
        with pytest.raises(RuntimeError):
            engine.set_value("P 1", "Length", value)
    with pytest.raises(TypeError):
        engine.get_value(None, "Head 1")
    with pytest.raises(TypeError):
        engine.set_value(None, "Length", 1.0)
    with pytest.raises(TypeError):
        engine.initialize_engine(None)
    engine.close_engine()
    with pytest.raises(RuntimeError, match="^Model not initiliased$"):
        engine.run_time_step()


@pytest.mark.parametrize("component, quantity, value, message", [
    ("P 1", "Length", math.nan, "P 1: Length must be finite"),
    ("P 1", "Length", math.inf, "P 1: Length must be finite"),
    ("P 1", "Head 1", -math.inf, "P 1: Head 1 must be finite"),
    ("GENERAL", "Time step", math.nan, "GENERAL: Time step must be finite"),
    ("GENERAL", "Time step", 0.0, "GENERAL: Time step must be positive"),
    ("GENERAL", "Time step", -0.5, "GENERAL: Time step must be positive"),
])
def test_a_refused_value_names_what_was_set(engine, run_case, component, quantity, value,
                                            message):
    engine.initialize_engine(run_case.case)
    engine.run_steady()
    before = engine.get_value(component, quantity)
    start = engine.get_current_time()
    # Twice: the engine stays usable after a refusal.
    for _ in range(2):
        with pytest.raises(RuntimeError, match="^" + message + "$"):
            engine.set_value(component, quantity, value)
    assert engine.get_value(component, quantity) == before
    engine.run_time_step()
    assert engine.get_current_time() == pytest.approx(start + engine.get_delta_t())
    assert engine.get_delta_t() > 0
    if component != "GENERAL":
        with pytest.raises(RuntimeError, match="^" + message + "$"):
            engine.set_value(run_case.pipe, quantity, value)
        engine.set_value(run_case.pipe, quantity, 5.0)
        assert engine.get_value(run_case.pipe, quantity) == 5.0


def test_the_attached_case_lives_until_close_or_the_next_attach(engine, tmp_path, bin_dir):
    case = pytarno.TarnoModel(str(tmp_path / "held.tri"), bin_dir)
    RunCase(case)
    alive = weakref.ref(case)
    engine.initialize_engine(case)
    engine.run_steady()
    del case, engine
    gc.collect()
    # A new wrapper of the engine; the case it runs on is still there.
    engine = ENGINE.get_instance()
    assert alive() is not None
    assert engine.get_value("P 1", "Head 1") > 0
    # Another case is refused while one is attached; the first stays held.
    other = pytarno.TarnoModel(str(tmp_path / "other.tri"), bin_dir)
    other.add_component("Pipe", [0.0, 0.0], "1")
    with pytest.raises(RuntimeError, match="^Other model associated with engine"):
        engine.initialize_engine(other)
    gc.collect()
    assert alive() is not None
    assert engine.get_value("P 1", "Head 1") > 0
    engine.close_engine()
    gc.collect()
    # Released: the dropped case is gone and the engine let it go.
    assert alive() is None
    with pytest.raises(RuntimeError, match="^No model associated with engine$"):
        engine.get_value("P 1", "Head 1")
    engine.initialize_engine(other)
    engine.run_steady()
    alive = weakref.ref(other)
    del other
    gc.collect()
    assert engine.get_value("P 1", "Head 1") > 0
    engine.close_engine()
    gc.collect()
    assert alive() is None


def test_a_second_attach_starts_afresh_and_releases_the_first(engine, run_case, new_case):
    engine.initialize_engine(run_case.case)
    engine.run_steady()
    engine.run_time_step()
    engine.initialize_engine(run_case.case)
    engine.run_steady()
    assert engine.get_current_time() == engine.get_start_time()
    engine.close_engine()


def test_create_new_tarno_case_on_the_class(tmp_path, bin_dir, capfd):
    path = str(tmp_path / "made.tri")
    RunCase(pytarno.TarnoModel(path, bin_dir))
    case = ENGINE.create_new_tarno_case(path, bin_dir)
    assert type(case) is pytarno.TarnoModel
    assert repr(case) == "<TarnoModel object: " + path + ">"
    assert case.get_all_components_str() == []
    case.add_component("Pipe", [0.0, 0.0], "1")
    del case
    gc.collect()
    assert "Creates a new Tarno case" in ENGINE.create_new_tarno_case.__doc__
    empty = tmp_path / "empty_bin"
    empty.mkdir()
    capfd.readouterr()
    assert ENGINE.create_new_tarno_case(str(tmp_path / "x.tri"), str(empty)) is None
    err = capfd.readouterr().err
    assert "tarnodef.dat" in err and err.endswith("\n")
    assert not os.path.exists(tmp_path / "x.tri")
    with pytest.raises(TypeError, match="incompatible function arguments"):
        ENGINE.get_instance().create_new_tarno_case(path, bin_dir)
    assert ENGINE.create_new_tarno_case("no_extension", bin_dir) is None
    assert "tri" in capfd.readouterr().err


def test_an_engine_object_made_without_init_is_refused():
    bare = ENGINE.__new__(ENGINE)
    with pytest.raises(RuntimeError, match="holds no native object"):
        bare.get_current_time()


@pytest.mark.parametrize("variable, value, count", [
    ("Time step", 0.005, 13), ("Time step", 0.02, 3), ("Density", 4000.0, 13)])
def test_a_case_wide_change_reaches_the_count_of_runs_reopens_and_the_engine(
        engine, run_case, bin_dir, variable, value, count):
    """The 100 m pipe has 7 elements at the template's values; a changed
    case-wide value gives it another count, which the run, the reopened case
    and the engine (which reads the stored count) all hold."""
    case = run_case.case
    assert run_case.pipe.get_num_elements() == 7
    case.get_property(variable).set_scalar(value)
    case.run_steady()
    assert run_case.pipe.get_num_elements() == count
    assert len(run_case.pipe.get_property("Head").get_series_pipe()) == count + 1
    assert not case.is_modified()
    case.close()
    reopened = pytarno.TarnoModel(case.get_case_path(), bin_dir)
    assert not reopened.is_modified()
    pipe = reopened.get_component("P 1")
    assert pipe.get_num_elements() == count
    reopened.run_steady()
    assert len(pipe.get_property("Head").get_series_pipe()) == count + 1
    engine.initialize_engine(reopened)
    assert engine.get_value("P 1", "Pipe element count") == count
    engine.run_steady()
    assert len(engine.get_vector(pipe, "Head")) == count + 1
