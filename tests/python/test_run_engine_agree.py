"""A run and the engine on the same saved case give every component quantity
the same value, step by step, wherever docs/flow-model.md and docs/programs.md
say they do; where the documents say they differ (a pipe's point quantities
on the rows of its quantity along it) the run gives the documented value."""
import re

import pytest

import pytarno

# The calculated specifications: the library computes them, the output file
# has no rows for them.
CALCULATED = {"Wave speed", "Pipe element count"}
STEPS = 3


def every_class_case(case):
    """One component of every offered class, with two more pipes: one with
    elements and a rectangular conduit without them (no length, so no element
    count), and a second multi-species tank so that there are two species."""
    types = case.get_possible_phys_comp_type() + case.get_possible_ctrl_comp_type()
    made = [case.add_component(name, [10.0 * i, 0.0]) for i, name in enumerate(types)]
    pipe = case.add_component("Pipe", [0.0, 50.0], "long")
    pipe.get_property("Length").set_scalar(100.0)
    pipe.get_property("Inner diameter").set_scalar(0.5)
    made.append(pipe)
    made.append(case.add_component("Rectangular conduit", [10.0, 50.0], "short"))
    made.append(case.add_component("Multi species supplier tank", [20.0, 50.0], "2"))
    # Every time step an output time, so that output time n is engine step n.
    settings = (("Engineering mode", 0.0), ("Transient mode", 1.0), ("Output increment", 1.0),
                ("Simulation time", 0.05))
    for name, value in settings:
        case.get_property(name).set_scalar(value)
    case.save_model_input()
    return made


def point_of(description):
    """The connection point of a point quantity ("Head 2", "Composition 3 2"),
    None for a quantity along a pipe or any other."""
    words = description.split(" ")
    if words[0] == "Composition":
        return int(words[2]) if len(words) == 3 else None
    found = re.fullmatch(r"(.*) ([0-9]+)", description)
    return int(found.group(2)) if found and not description.startswith("Output channel") else None


def along_name(description):
    return description.rsplit(" ", 1)[0]


def outputs(component, species):
    """The component's quantities that a run binds: no inputs, no calculated
    specifications, no species beyond the case's."""
    for prop in component.get_all_properties():
        description = prop.get_description()
        if prop.is_input() or description in CALCULATED:
            continue
        if prop.get_species_number() > species:
            continue
        yield description, prop


def run_values(prop, elements):
    """The run's values at the first STEPS + 1 output times: one list per
    element point along a pipe, else one list."""
    if elements > 0 and prop.get_number_of_elements() > 0:
        return [series[:STEPS + 1] for series in prop.get_series_pipe()]
    if not prop.has_series():
        # An output value: the run's value at the first output time.
        return [[prop.get_scalar_float()]]
    return [prop.get_series()[:STEPS + 1]]


def test_a_run_and_the_engine_agree_where_the_documents_say(engine, new_case):
    case = new_case()
    components = every_class_case(case)
    case.run_unsteady()
    species = case.get_number_of_species()
    assert species == 2
    names = {c.get_complete_name_spec(): c for c in components}
    expected = {}
    for complete, component in names.items():
        elements = component.get_num_elements() if component.is_pipe() else 0
        for description, prop in outputs(component, species):
            expected[(complete, description)] = (component, run_values(prop, elements))
    assert any(c.is_pipe() and c.get_num_elements() == 0 for c in components)
    assert any(c.is_pipe() and c.get_num_elements() > 0 for c in components)

    engine.initialize_engine(case)
    engine.run_steady()
    compared = {"agree": 0, "documented difference": 0}
    for step in range(STEPS + 1):
        if step > 0:
            engine.run_time_step()
        for (complete, description), (component, values) in expected.items():
            pipe = component.is_pipe()
            point = point_of(description) if pipe else None
            elements = component.get_num_elements() if pipe else 0
            # The pipe's point quantities whose row the quantity along the pipe
            # owns: the first point always, the second with elements.
            shared = point == 1 or (point == 2 and elements > 0)
            if shared:
                along = engine.get_vector(complete, along_name(description))
                wanted = along[0 if point == 1 else elements]
                compared["documented difference"] += 1
            elif len(values) > 1:
                wanted = engine.get_vector(complete, description)
            else:
                wanted = engine.get_value(complete, description)
                compared["agree"] += 1
            if len(values[0]) <= step:
                continue
            got = [series[step] for series in values]
            if isinstance(wanted, list):
                assert got == pytest.approx(wanted, rel=1e-6), (complete, description, step)
            else:
                assert got == pytest.approx([wanted], rel=1e-6), (complete, description, step)
    assert compared["agree"] > 100 and compared["documented difference"] > 0
    engine.close_engine()


def test_a_conduit_without_elements_reads_its_head_as_the_engine_gives_it(engine, new_case):
    case = new_case()
    conduit = case.add_component("Rectangular conduit", [0.0, 0.0], "1")
    case.save_model_input()
    case.run_steady()
    assert conduit.get_num_elements() == 0
    path, bin_dir = case.get_case_path(), case.get_tarnobin()
    case.close()
    del case, conduit
    # Reopened in a fresh model, the output binds as the run wrote it.
    again = pytarno.TarnoModel(path, bin_dir)
    again.reload_output()
    conduit = again.get_component("RC 1")
    head = conduit.get_property("Head").get_series()[0]
    head_2 = conduit.get_property("Head 2").get_series()[0]
    engine.initialize_engine(again)
    engine.run_steady()
    assert head == pytest.approx(engine.get_value("RC 1", "Head"), rel=1e-6)
    assert engine.get_vector("RC 1", "Head") == [engine.get_value("RC 1", "Head")]
    assert head_2 == pytest.approx(engine.get_value("RC 1", "Head 2"), rel=1e-6)
    engine.close_engine()
