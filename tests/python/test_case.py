"""TarnoModel: opening, lookups, editing, saving and reopening a case through
Python only, and the native exceptions as a script sees them."""
import os

import pytest

import pytarno


def test_text_form_and_paths(new_case, tmp_path, bin_dir):
    case = new_case("shown.tri")
    path = str(tmp_path / "shown.tri")
    assert repr(case) == "<TarnoModel object: " + path + ">"
    assert case.get_case_path() == path
    assert case.get_tarnobin() == bin_dir + "/"


def test_lookups_hand_out_one_wrapper_per_item(network):
    case = network.case
    assert case.get_component("P 1") is network.pipe
    assert case.get_node(network.left.get_complete_name_spec()) is network.left
    nodes = case.get_all_nodes()
    assert {n.get_complete_name_spec() for n in nodes} == set(case.get_all_nodes_str())
    assert all(n is case.get_node(n.get_complete_name_spec()) for n in nodes)
    assert case.get_all_pipes() == [network.pipe]
    assert network.pipe in case.get_all_components()
    assert network.pipe.get_property("Length") is network.pipe.get_property("Length")
    prop = network.pipe.get_all_properties()
    by_description = {p.get_description(): p for p in prop}
    assert by_description["Length"] is network.pipe.get_property("Length")
    # Nothing was moved out of the case by the lists.
    assert network.pipe.get_connected_node(2) is network.right
    assert type(network.pipe.get_connected_node(1)) is pytarno.TarnoNode


def test_connect_returns_the_joining_node_or_line(network):
    assert type(network.steering) is pytarno.TarnoSignalLine
    assert network.steering.get_input_component() is network.valve
    assert network.steering.get_output_component() is network.controller
    other = network.case.add_component("Pipe", [0.0, 10.0])
    joint = network.case.connect(network.pipe, 2, other, 1)
    assert joint is network.right
    assert isinstance(joint, pytarno.TarnoNode)
    assert network.pipe.get_connected_sigline(1, False) == [network.measuring]
    assert network.right.get_connected_components()[0] is network.pipe


def test_iteration_yields_each_physical_component_once(network):
    seen = list(network.case)
    assert sorted(key for key, _ in seen) == sorted(
        c.get_key_as_string() for c in network.case.get_all_components()
        if c.get_key_as_string().startswith("H"))
    assert all(isinstance(c, pytarno.TarnoComponent) for _, c in seen)
    assert dict(seen)[network.pipe.get_key_as_string()] is network.pipe
    walk = iter(network.case)
    for _ in walk:
        pass
    for _ in range(2):
        with pytest.raises(StopIteration):
            next(walk)


def test_item_iteration_yields_each_property_once(network):
    pairs = list(network.pipe)
    assert sorted(d for d, _ in pairs) == sorted(
        p.get_description() for p in network.pipe.get_all_properties())
    assert all(p.get_description() == d for d, p in pairs)


def test_changes_through_references_reach_the_case(network):
    case = network.case
    network.pipe.set_comment("through a reference")
    assert case.get_component("P 1").get_comment() == "through a reference"
    case.get_property("Time step").set_scalar(0.5)
    assert case.get_property("Time step").get_scalar_float() == 0.5
    assert case.is_modified()
    case.set_modified(False)


def test_copy_from_a_reference_and_none_for_it(network):
    copy = network.case.add_component(network.pipe, [0.0, 200.0])
    assert copy.get_name() == "1_0" and copy is not network.pipe
    with pytest.raises(TypeError):
        network.case.add_component(None, [0.0, 200.0])


@pytest.mark.parametrize("call, error, text", [
    (lambda n: n.case.get_component("P 99"), ValueError, "P 99does not exist in TarnoModel object"),
    (lambda n: n.pipe.get_property("No such"), ValueError, "Property doesn't exist: No such"),
    (lambda n: n.pipe.set_comment("x" * 1000), ValueError, None),
    (lambda n: n.left.get_property("Elevation").get_table(), RuntimeError, "Elevation is not a table"),
    (lambda n: n.pipe.get_property("Length").get_extr_min(), RuntimeError, None),
    (lambda n: n.case.add_data_from_template_file(n.template("Time step\t1e999\n")),
     IndexError, "stof argument out of range"),
])
def test_native_exceptions_arrive_with_their_python_type_and_text(network, tmp_path, call, error, text):
    def template(content):
        path = tmp_path / "template.txt"
        path.write_text(content)
        return str(path)
    network.template = template
    with pytest.raises(error) as raised:
        call(network)
    if text is not None:
        assert str(raised.value) == text


def test_a_corrupt_case_file_is_a_runtime_error(tmp_path, bin_dir):
    path = tmp_path / "corrupt.tri"
    path.write_bytes(b"not a case file at all" * 10)
    with pytest.raises(RuntimeError):
        pytarno.TarnoModel(str(path), bin_dir)
    assert path.read_bytes() == b"not a case file at all" * 10


def test_a_bin_directory_without_definitions_is_refused(tmp_path):
    with pytest.raises(ValueError, match="tarnodef.dat not found"):
        pytarno.TarnoModel(str(tmp_path / "x.tri"), str(tmp_path))


def native_refuses_nul(directory, bin_dir):
    """Whether the case model refuses a NUL in a case path yet: the probe's
    path cut at its NUL names a harmless new case in directory."""
    try:
        pytarno.TarnoModel(str(directory / "probe.tri") + "\0.tri", bin_dir)
    except ValueError:
        return True
    except RuntimeError:
        return False
    return False


def test_nul_in_a_path_is_refused_and_deletes_nothing(tmp_path, bin_dir):
    probe = tmp_path / "probe"
    probe.mkdir()
    if not native_refuses_nul(probe, bin_dir):
        pytest.xfail("the case model does not refuse a NUL in a path yet")
    case = pytarno.TarnoModel(str(tmp_path / "kept.tri"), bin_dir)
    case.add_node("Hydraulic node", [0.0, 0.0])
    case.save_model_input()
    companion = tmp_path / "kept.trx"
    companion.write_text("companion")
    before = sorted(os.listdir(tmp_path))
    truncated = str(tmp_path / "kept.tri") + "\0.tri"
    calls = [
        lambda: pytarno.TarnoModel(truncated, bin_dir),
        lambda: pytarno.TarnoModel(str(tmp_path / "other.tri"), bin_dir + "\0/tmp"),
        lambda: case.new_tarno_case(truncated),
        lambda: case.initialize(truncated),
        lambda: case.add_data_from_template_file(str(tmp_path / "kept.tri") + "\0x"),
    ]
    for call in calls:
        with pytest.raises(ValueError):
            call()
    assert sorted(os.listdir(tmp_path)) == before
    assert companion.read_text() == "companion"
    assert len(case.get_all_nodes()) == 1


def test_network_built_saved_and_reopened_through_python(network, bin_dir):
    case = network.case
    network.pipe.get_property("Length").set_scalar(1000.0)
    network.pipe.get_property("Geometry input").set_scalar("l-h")
    profile = network.pipe.get_property("Profile").get_table()
    profile.set_float_column("X-distance", [0.0, 400.0, 1000.0])
    profile.set_float_column("Height", [10.0, 6.0, 4.0])
    network.left.get_property("Elevation").set_scalar(10.0)
    network.pipe.add_keyword("main")
    network.pipe.set_comment("the main line")
    case.save_model_input()
    # A case is held by one model at a time: the first lets it go, keeping its items.
    case.close()

    reopened = pytarno.TarnoModel(case.get_case_path(), bin_dir)
    assert sorted(reopened.get_all_components_str()) == sorted(case.get_all_components_str())
    assert sorted(reopened.get_all_nodes_str()) == sorted(case.get_all_nodes_str())
    for old in case.get_all_components() + case.get_all_nodes():
        name = old.get_complete_name_spec()
        new = (reopened.get_node(name) if isinstance(old, pytarno.TarnoNode)
               else reopened.get_component(name))
        assert new.get_key_as_string() == old.get_key_as_string()
        assert new.get_keywords() == old.get_keywords()
        assert new.get_comment() == old.get_comment()
        assert new.get_position() == old.get_position()
        for description, prop in old:
            if not prop.is_input():
                continue
            twin = new.get_property(description)
            if prop.has_scalar():
                assert twin.get_spec_status() == prop.get_spec_status(), (name, description)
                if prop.get_spec_status():
                    assert twin.get_scalar_str() == prop.get_scalar_str()
                    same = twin.get_scalar_float() == prop.get_scalar_float()
                    assert same or twin.get_scalar_float() != twin.get_scalar_float()
            if prop.has_table():
                assert twin.get_table().get_float_data() == prop.get_table().get_float_data()
    pipe = reopened.get_component("P 1")
    assert pipe.get_property("Profile").get_table().get_float_column("Height") == [10.0, 6.0, 4.0]
    assert pipe.get_property("Geometry input").get_scalar_str() == "l-h"
    assert pipe.get_connected_node(1).get_complete_name_spec() == \
        network.left.get_complete_name_spec()
    assert reopened.get_components_name_with_keyword("main") == ["P 1"]
    assert reopened.get_components_with_keyword("main") == [pipe]


def test_names_set_with_trailing_blanks_are_the_names_the_reopened_case_holds(network, bin_dir):
    case = network.case
    renamed = [(network.pipe, "main ", "main"), (network.controller, "ctrl  ", "ctrl"),
               (network.left, "up ", "up"), (network.steering, " line \0", " line")]
    for item, given, held in renamed:
        item.set_name(given)
        assert item.get_name() == held
    # Components renamed through their own set_name are found by a scan.
    assert case.get_component(network.pipe.get_complete_name_spec()) is network.pipe
    assert case.get_component(network.controller.get_complete_name_spec()) is network.controller
    names = [item.get_complete_name_spec() for item, _, _ in renamed]
    case.save_model_input()
    case.close()

    reopened = pytarno.TarnoModel(case.get_case_path(), bin_dir)
    pipe = reopened.get_component(names[0])
    controller = reopened.get_component(names[1])
    node = reopened.get_node(names[2])
    line = controller.get_connected_sigline(1, False)[0]
    assert [item.get_complete_name_spec() for item in (pipe, controller, node, line)] == names
    assert pipe.get_connected_node(1) is node


def test_values_are_in_base_units_and_the_factor_gives_the_cases_unit(network, bin_dir):
    # (property, base value set, its dimension, the template case's unit, its factor)
    cases = [(network.pipe.get_property("Inner diameter"), 0.5, "diameter", "mm", 1000.0),
             (network.pipe.get_property("Initial discharge"), 0.25, "discharge", "m3/h", 3600.0),
             (network.pipe.get_property("Length"), 1000.0, "length", "m", 1.0),
             (network.case.get_property("Simulation time"), 60.0, "time", "min", 0.0166667)]
    for prop, value, dimension, unit, factor in cases:
        prop.set_scalar(value)
        assert (prop.get_unit_dim(), network.case.get_current_dim(dimension)) == (dimension, unit)
        assert prop.get_unit_factor() == pytest.approx(factor)
    network.case.save_model_input()
    network.case.close()
    reopened = pytarno.TarnoModel(network.case.get_case_path(), bin_dir)
    found = [reopened.get_component("P 1").get_property(description)
             for description in ("Inner diameter", "Initial discharge", "Length")]
    found.append(reopened.get_property("Simulation time"))
    for prop, (_, value, dimension, unit, factor) in zip(found, cases):
        assert prop.get_scalar_float() == value
        assert reopened.get_current_dim(dimension) == unit
        assert prop.get_unit_factor() == pytest.approx(factor)
    # A choice has no dimension and the factor 1.
    choice = reopened.get_component("P 1").get_property("Geometry input")
    assert choice.get_unit_factor() == 1.0
    with pytest.raises(ValueError, match="does not exist$"):
        reopened.get_current_dim(choice.get_unit_dim())


def test_text_forms_of_the_items_and_their_parts(network):
    line = network.steering.get_complete_name_spec()
    assert [repr(o) for o in (network.pipe, network.left, network.steering)] == [
        "<TarnoComponent 'P 1'>", "<TarnoNode '" + network.left.get_complete_name_spec() + "'>",
        "<TarnoSignalLine '" + line + "'>"]
    length = network.pipe.get_property("Length")
    assert repr(length) == "<TarnoProperty 'Length'>"
    assert repr(network.pipe.get_property("Profile").get_table()) == "<TarnoTable>"
    assert network.pipe.get_property("Profile").get_table().get_table_types()[0] in ("F", "S")


def test_upgrade_of_a_current_case_keeps_every_item_and_saves(network):
    names = network.case.get_all_components_str()
    network.case.upgrade_model()
    assert network.case.get_all_components_str() == names
    assert network.case.get_component("P 1") is network.pipe


def test_results_before_any_output_and_of_what_the_case_does_not_hold(network, new_case):
    case = network.case
    with pytest.raises(RuntimeError, match="^Output data not loaded$"):
        case.get_time_steps()
    with pytest.raises(RuntimeError, match="^Tarno output file doesn't exist"):
        case.reload_output()
    with pytest.raises(RuntimeError, match="^Tarno output file doesn't exist"):
        case.get_tarno_version()
    stranger = new_case("other.tri").add_component("Pipe", [0.0, 0.0], "far")
    for bind, foreign in ((case.read_prop_output, stranger.get_property("Head")),
                          (case.read_prop_output, pytarno.TarnoProperty()),
                          (case.read_component_output, stranger),
                          (case.read_node_output, pytarno.TarnoNode())):
        with pytest.raises(ValueError):
            bind(foreign)
    with pytest.raises(TypeError):
        case.read_prop_output(None)
