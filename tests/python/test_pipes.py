"""Splitting and merging pipes, routes and the validation dicts from Python:
the node copy a split hands out, refusals, and what a merge removes."""
import gc
import math

import pytest

import pytarno

GONE = "is no longer in its case"


def test_split_hands_out_an_independent_copy_of_the_new_node(run_case):
    case = run_case.case
    copy = case.split_pipe(run_case.pipe, 40.0)
    assert type(copy) is pytarno.TarnoNode
    in_case = case.get_node(copy.get_complete_name_spec())
    assert in_case is not copy
    copy.set_comment("only the copy")
    assert in_case.get_comment() == ""
    in_case.set_comment("only the case")
    assert copy.get_comment() == "only the copy"
    # Its links name the two pipes of the case, as the case's node does.
    assert copy.get_connected_components() == in_case.get_connected_components()
    assert run_case.pipe in copy.get_connected_components()
    assert run_case.pipe.get_property("Length").get_scalar_float() == pytest.approx(40.0)


def test_the_copy_outlives_the_scripts_case_and_follows_its_components(run_case):
    case = run_case.case
    copy = case.split_pipe(run_case.pipe, 40.0)
    second = [c for c in copy.get_connected_components() if c is not run_case.pipe][0]
    name = second.get_complete_name_spec()
    del second
    case.merge_pipes(run_case.pipe, case.get_component(name), 0)
    # The merged-away pipe left the case: the copy no longer reaches it.
    assert copy.get_connected_components() == [run_case.pipe]
    del case, run_case
    gc.collect()
    [pipe] = copy.get_connected_components()
    assert pipe.get_property("Length").get_scalar_float() == pytest.approx(100.0)
    # The case behind it is the one the copy was made from.
    pipe.set_comment("still open")
    assert pipe.get_comment() == "still open"


def test_a_renewed_case_leaves_the_copy_without_links(run_case, tmp_path):
    case = run_case.case
    copy = case.split_pipe(run_case.pipe, 40.0)
    case.new_tarno_case(str(tmp_path / "renewed.tri"))
    assert copy.get_connected_components() == []
    assert copy.get_name() != ""


@pytest.mark.parametrize("location, error, text", [
    (math.nan, ValueError, "^P 1: the split location is not a number$"),
    (0.0, ValueError, "^P 1: the split location must lie above 0$"),
    (-math.inf, ValueError, "^P 1: the split location must lie above 0$"),
    (100.0, ValueError, "^Pipe length smaller than given location cannot split pipes$"),
    (math.inf, ValueError, "^Pipe length smaller than given location cannot split pipes$"),
    (1e300, TypeError, "incompatible function arguments"),
])
def test_split_refusals_change_nothing(run_case, location, error, text):
    case = run_case.case
    names = sorted(case.get_all_components_str() + case.get_all_nodes_str())
    with pytest.raises(error, match=text):
        case.split_pipe(run_case.pipe, location)
    assert sorted(case.get_all_components_str() + case.get_all_nodes_str()) == names


def test_split_of_what_is_no_pipe_and_of_a_stranger(run_case, new_case):
    case = run_case.case
    with pytest.raises(ValueError, match="^NV 1 is not a pipe$"):
        case.split_pipe(run_case.valve, 1.0)
    stranger = new_case("other.tri").add_component("Pipe", [0.0, 0.0], "far")
    with pytest.raises(ValueError, match="does not exist"):
        case.split_pipe(stranger, 1.0)
    with pytest.raises(TypeError):
        case.split_pipe(None, 1.0)


def test_merge_removes_the_second_pipe_and_the_node(run_case):
    case = run_case.case
    copy = case.split_pipe(run_case.pipe, 40.0)
    node = case.get_node(copy.get_complete_name_spec())
    second = case.get_component([n for n in case.get_all_components_str()
                                 if n not in ("P 1", "V 1")][0])
    length = second.get_property("Length")
    second_name = second.get_complete_name_spec()
    node_name = node.get_complete_name_spec()
    case.merge_pipes(run_case.pipe, second, 1)
    for gone, name in ((second, second_name), (node, node_name)):
        with pytest.raises(RuntimeError, match="^" + name + " " + GONE + "$"):
            gone.get_name()
    with pytest.raises(RuntimeError, match="^Property Length of " + second_name + " " + GONE):
        length.get_scalar_float()
    assert run_case.pipe.get_property("Length").get_scalar_float() == pytest.approx(100.0)
    assert run_case.pipe.get_connected_node(2) is run_case.middle


@pytest.mark.parametrize("other, option, error, text", [
    ("valve", 0, RuntimeError, "^NV 1 not all inputs are filled in$"),
    ("pipe", 0, ValueError, "^P 1 cannot be merged with itself$"),
    ("second", 2, ValueError, "^2 is not a valid option$"),
    ("second", -1, ValueError, "^-1 is not a valid option$"),
    ("far", 0, ValueError, "are not directly connected"),
])
def test_merge_refusals_change_nothing(run_case, other, option, error, text):
    case = run_case.case
    case.split_pipe(run_case.pipe, 40.0)
    far = case.add_component("Pipe", [0.0, 90.0], "far")
    far.get_property("Length").set_scalar(10.0)
    far.get_property("Inner diameter").set_scalar(0.5)
    second = [c for c in case.get_all_pipes() if c is not run_case.pipe and c is not far][0]
    target = {"valve": run_case.valve, "pipe": run_case.pipe, "second": second, "far": far}
    names = sorted(case.get_all_components_str() + case.get_all_nodes_str())
    with pytest.raises(error, match=text):
        case.merge_pipes(run_case.pipe, target[other], option)
    assert sorted(case.get_all_components_str() + case.get_all_nodes_str()) == names


def test_route_leaves_the_scripts_list_alone(run_case):
    case = run_case.case
    case.split_pipe(run_case.pipe, 40.0)
    for pipe in case.get_all_pipes():
        pipe.add_keyword("main")
    directions = []
    route = case.get_route("main", directions)
    assert directions == []
    assert sorted(c.get_complete_name_spec() for c in route) == sorted(
        c.get_complete_name_spec() for c in case.get_all_pipes())
    assert all(c is case.get_component(c.get_complete_name_spec()) for c in route)
    given = [-1, -1, -1]
    assert set(case.get_route("main", given)) == set(route)
    assert given == [-1, -1, -1]
    with pytest.raises(ValueError):
        case.get_route("nowhere", [])


def test_validation_dicts(run_case):
    case = run_case.case
    assert case.validate_connectivity() == {}
    loose = case.add_node("Hydraulic node", [0.0, 500.0])
    open_pipe = case.add_component("Pipe", [0.0, 600.0], "open")
    case.connect(open_pipe, 1, run_case.last)
    found = case.validate_connectivity()
    assert found[loose.get_complete_name_spec()] == [0]
    assert found["P open"] == [2]
    missing = case.validate_model_input()
    assert isinstance(missing, dict)
    assert all(isinstance(v, list) and all(isinstance(d, str) for d in v)
               for v in missing.values())
    assert "Length" in missing["P open"]
    assert "P 1" not in missing


def test_disused_copies_and_split_halves_stay_disused_through_a_run(run_case, new_case, bin_dir):
    case = run_case.case
    pipe = run_case.pipe
    pipe.set_comment("main line")
    pipe.add_keyword("route")
    pipe.set_disused(True)
    copy = case.add_component(pipe, [50.0, 50.0])
    case.split_pipe(pipe, 40.0)
    whole = new_case("whole.tri")
    whole.copy_all_from_model(case)
    assert copy.get_complete_name_spec() == "P 1_0"
    # The pipe, its copy and the split's new half, and their copies.
    names = ["P 1", "P 1_0", "P 1_1"]
    for model in (case, whole):
        model.save_model_input()
        path = model.get_case_path()
        model.close()
        again = pytarno.TarnoModel(path, bin_dir)
        for name in names:
            item = again.get_component(name)
            assert item.is_disused(), name
            assert item.get_comment() == "main line" and item.get_keywords() == ["route"], name
        again.run_steady()
        for name in names:
            with pytest.raises(RuntimeError, match="^Component is disused$"):
                again.get_component(name).get_property("Head").get_series(0)
        # The nodes in use have results.
        assert all(node.get_property("Head").get_series() for node in again.get_all_nodes())
