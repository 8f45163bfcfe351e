"""Objects that refer into a case: they keep it alive, and once their item
has left it they raise RuntimeError naming it instead of reaching freed
memory. Iterations stay defined while the maps they walk change."""
import gc

import pytest

import pytarno

GONE = "is no longer in its case"


def test_held_objects_keep_a_dropped_case_alive(new_case):
    case = new_case()
    pipe = case.add_component("Pipe", [0.0, 0.0], "kept")
    length = pipe.get_property("Length")
    profile = pipe.get_property("Profile").get_table()
    walk = iter(case)
    del case
    gc.collect()
    length.set_scalar(12.0)
    assert pipe.get_property("Length").get_scalar_float() == 12.0
    assert profile.get_descriptions()
    assert [c for _, c in walk] == [pipe]


def test_a_property_and_an_item_iterator_keep_their_item_alive(new_case):
    case = new_case()
    case.add_component("Pipe", [0.0, 0.0], "kept")
    length = case.get_component("P kept").get_property("Length")
    walk = iter(case.get_component("P kept"))
    del case
    gc.collect()
    assert length.get_description() == "Length"
    assert sum(1 for _ in walk) > 1


def removals(net):
    case = net.case
    spare = case.add_node("Hydraulic node", [5.0, 5.0])
    case.connect(case.add_component("Pipe", [5.0, 5.0]), 1, spare)
    return {
        "delete_component": (lambda: case.delete_component(net.valve), [net.valve, net.steering]),
        "delete_node": (lambda: case.delete_node(net.left), [net.left]),
        "delete_sig_line": (lambda: case.delete_sig_line(net.feeding), [net.feeding]),
        "merge_nodes": (lambda: case.merge_nodes(net.right, spare), [spare]),
        "disconnect": (lambda: case.disconnect(net.controller, 1, True), [net.feeding]),
        "disconnect_point": (lambda: case.disconnect(net.valve, 3), [net.steering]),
    }


@pytest.mark.parametrize("removal", [
    "delete_component", "delete_node", "delete_sig_line", "merge_nodes", "disconnect",
    "disconnect_point"])
def test_items_that_left_their_case_raise_naming_themselves(network, removal):
    remove, gone = removals(network)[removal]
    names = [item.get_complete_name_spec() for item in gone]
    properties = [next(iter(item), (None, None))[1] for item in gone]
    remove()
    for item, name, prop in zip(gone, names, properties):
        with pytest.raises(RuntimeError, match="^" + name + " " + GONE + "$"):
            item.get_name()
        with pytest.raises(RuntimeError, match=GONE):
            repr(item)
        if prop is not None:
            with pytest.raises(RuntimeError, match="of " + name + " " + GONE):
                prop.get_description()
    # A removed item passed to the case is refused the same way.
    with pytest.raises(RuntimeError, match=GONE):
        network.case.delete_component(gone[0]) if isinstance(gone[0], pytarno.TarnoComponent) \
            else network.case.delete_node(gone[0]) if isinstance(gone[0], pytarno.TarnoNode) \
            else network.case.delete_sig_line(gone[0])
    # What stays is untouched.
    assert network.pipe.get_complete_name_spec() == "P 1"


def test_tables_of_a_removed_item_raise_too(network):
    table = network.pipe.get_property("Profile").get_table()
    network.case.delete_component(network.pipe)
    with pytest.raises(RuntimeError, match="^Table of Property Profile of P 1 " + GONE):
        table.get_float_data()


@pytest.mark.parametrize("renew", ["initialize", "new_tarno_case"])
def test_a_renewed_case_detaches_every_item_and_case_wide_property(network, tmp_path, renew):
    case = network.case
    case.save_model_input()
    variable = case.get_property("Time step")
    mode = case.get_property("Transient mode")
    if renew == "initialize":
        case.initialize(case.get_case_path())
    else:
        case.new_tarno_case(str(tmp_path / "renewed.tri"))
    for old in (network.pipe, network.left, network.steering):
        with pytest.raises(RuntimeError, match=GONE):
            old.get_key()
    for old in (variable, mode):
        with pytest.raises(RuntimeError, match="^Property .* " + GONE):
            old.get_scalar_float()
    assert case.get_property("Time step").get_description() == "Time step"
    if renew == "initialize":
        assert case.get_component("P 1") is not network.pipe


def test_a_new_item_at_a_reused_address_gets_its_own_wrapper(new_case):
    case = new_case()
    held = []
    for number in range(50):
        node = case.add_node("Hydraulic node", [float(number), 0.0])
        held.append(node)
        case.delete_node(node)
        fresh = case.add_node("Hydraulic node", [0.0, 0.0])
        assert all(fresh is not old for old in held)
        assert fresh.get_name() != ""
        case.delete_node(fresh)
    for old in held:
        with pytest.raises(RuntimeError, match=GONE):
            old.get_name()


def test_case_iteration_skips_what_was_deleted_and_survives_renewal(network):
    case = network.case
    for number in range(5):
        case.add_component("Pipe", [float(number), 9.0], "extra" + str(number))
    walk = iter(case)
    key, first = next(walk)
    for component in case.get_all_components():
        if component is not first and component.get_key_as_string().startswith("H"):
            case.delete_component(component)
    case.add_component("Pipe", [0.0, 99.0], "late")
    assert [c for _, c in walk] == []
    walk = iter(case)
    case.initialize(case.get_case_path())
    for _, component in walk:
        component.get_name()
    walk = iter(case)
    case.new_tarno_case(case.get_case_path()[:-4] + "_new.tri")
    assert list(walk) == []


def test_item_iteration_raises_once_its_item_is_gone(network):
    walk = iter(network.pipe)
    next(walk)
    network.case.delete_component(network.pipe)
    with pytest.raises(RuntimeError, match="^P 1 " + GONE):
        next(walk)


def test_an_exhausted_iteration_stays_exhausted_after_its_item_is_gone(network):
    walk = iter(network.valve)
    for _ in walk:
        pass
    network.case.delete_component(network.valve)
    with pytest.raises(StopIteration):
        next(walk)


def test_an_object_made_without_init_is_refused():
    bare = pytarno.TarnoNode.__new__(pytarno.TarnoNode)
    with pytest.raises(RuntimeError, match="holds no native object"):
        bare.get_name()
