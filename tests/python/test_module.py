"""The module object, the enumeration TarnoType, constructors, text forms and
the conversions every bound method shares."""
import pickle

import pytest

import pytarno

CLASSES = ["TarnoItem", "TarnoProperty", "TarnoComponent", "TarnoTable", "TarnoNode",
           "TarnoSignalLine", "TarnoModel", "TarnoEngine"]
VALUES = {"physical": 0, "control": 1, "node": 2, "signal_line": 3}


def test_module_attributes_are_exactly_the_enumeration_its_values_and_the_classes():
    public = {name for name in dir(pytarno) if not name.startswith("__")}
    assert public == {"TarnoType", *VALUES, *CLASSES}
    assert pytarno.__doc__ is None
    for name in VALUES:
        assert getattr(pytarno, name) is getattr(pytarno.TarnoType, name)
    assert int(pytarno.signal_line) == 3
    for base_user in ("TarnoComponent", "TarnoNode", "TarnoSignalLine"):
        assert getattr(pytarno, base_user).__bases__ == (pytarno.TarnoItem,)


def test_enumeration_text_forms_numbers_and_members():
    T = pytarno.TarnoType
    assert repr(T.node) == "TarnoType.node"
    assert str(T.node) == "TarnoType.node"
    assert repr(T(7)) == "TarnoType.???"
    assert {name: int(value) for name, value in T.__members__.items()} == VALUES
    assert T(2) == T.node and T.node.name == "node" and T.node.value == 2
    assert hash(T.control) == 1


@pytest.mark.parametrize("other, equal", [
    (2, True), (3, False), (pytarno.TarnoType.node, True), (pytarno.TarnoType.physical, False),
    (None, False), ("node", False), (2.0, False)])
def test_enumeration_compares_with_its_values_and_ints_by_number(other, equal):
    assert (pytarno.TarnoType.node == other) is equal
    assert (pytarno.TarnoType.node != other) is not equal
    assert (other == pytarno.TarnoType.node) is equal


def test_enumeration_pickles_as_a_tuple_of_one_int():
    assert pytarno.TarnoType.signal_line.__getstate__() == (3,)
    for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
        copy = pickle.loads(pickle.dumps(pytarno.TarnoType.signal_line, protocol))
        assert copy == pytarno.TarnoType.signal_line
    with pytest.raises(TypeError):
        pytarno.TarnoType.__new__(pytarno.TarnoType).__setstate__(3)


def test_constructors():
    with pytest.raises(RuntimeError, match="^Invalid call to default constructor of tarno_component$"):
        pytarno.TarnoComponent()
    with pytest.raises(TypeError, match="^pytarno.TarnoTable: No constructor defined!$"):
        pytarno.TarnoTable()
    item = pytarno.TarnoItem(5, "Pipe", "PIPE", "P", "7", pytarno.TarnoType.physical, "Pipe")
    assert repr(item) == "<Tarnoitem 'P 7'>"
    assert item.get_key() == 5 and item.get_key_as_string() == "H0000005"
    assert repr(pytarno.TarnoProperty()) == "<TarnoProperty 'not available'>"
    assert pytarno.TarnoSignalLine().get_input_component() is None
    assert pytarno.TarnoSignalLine().get_output_component() is None
    assert pytarno.TarnoNode().get_connected_components() == []
    with pytest.raises(TypeError):
        pytarno.TarnoItem(5, "Pipe", "PIPE", "P", "7", None, "Pipe")


def test_keyword_arguments_are_refused_where_the_positional_form_works():
    item = pytarno.TarnoItem(1, "c", "k", "P", "n", pytarno.physical, "t")
    item.set_comment("positional")
    with pytest.raises(TypeError, match="incompatible function arguments"):
        item.set_comment(text="keyword")
    assert item.get_comment() == "positional"


@pytest.mark.parametrize("call, ok", [
    (lambda i: i.set_comment(b"bytes"), True),
    (lambda i: i.set_comment(None), False),
    (lambda i: i.set_comment(5), False),
    (lambda i: i.get_property(b"Length"), ValueError),   # bytes reach the member
    (lambda i: i.set_modified(True), True),
    (lambda i: i.set_modified(None), False),
    (lambda i: i.set_modified(1), False),
    (lambda i: i.set_disused(0.0), False),
    (lambda i: i.set_use_action_table(None), False),
    (lambda i: i.set_use_action_table(False), RuntimeError),  # the member's own refusal
])
def test_argument_conversions_of_an_item(call, ok):
    item = pytarno.TarnoItem(1, "c", "k", "P", "n", pytarno.physical, "t")
    if ok is True:
        call(item)
    elif ok is False:
        with pytest.raises(TypeError):
            call(item)
    else:
        with pytest.raises(ok):
            call(item)


def test_float_arguments_take_ints_refuse_what_single_precision_cannot_hold(network):
    length = network.pipe.get_property("Length")
    length.set_scalar(1)                      # int: the float form
    assert length.get_scalar_float() == 1.0
    length.set_scalar(3.4e38)
    for refused in (1e300, -1e300, 2 ** 200, 2 ** 2000):
        with pytest.raises(TypeError):
            length.set_scalar(refused)
    assert length.get_scalar_float() == pytest.approx(3.4e38)
    for special in (float("inf"), float("nan")):
        length.set_scalar(special)            # reaches the member as it is
    with pytest.raises(RuntimeError, match="^Length value below minimum value$"):
        length.set_scalar(float("-inf"))
    with pytest.raises(TypeError):
        network.case.add_node("Hydraulic node", [0.0, 1e300])


def test_int_arguments_take_32_bit_ints_only(network):
    with pytest.raises(TypeError):
        network.pipe.get_connected_node(1.0)
    for refused in (2 ** 31, -2 ** 31 - 1):
        with pytest.raises(TypeError):
            network.pipe.get_connected_node(refused)
    with pytest.raises(ValueError):
        network.pipe.get_connected_node(2 ** 31 - 1)
    assert network.pipe.get_connected_node(1) is network.left


def test_lists_passed_are_unchanged_and_results_are_new_lists(network):
    position = [1.0, 2.0]
    node = network.case.add_node("Hydraulic node", position)
    assert position == [1.0, 2.0]
    assert node.get_position() == [1.0, 2.0]
    returned = node.get_position()
    returned.append(3.0)
    assert node.get_position() == [1.0, 2.0]
    profile = network.pipe.get_property("Profile").get_table()
    column = [0.0, 1.0]
    profile.set_float_column("Height", column)
    assert column == [0.0, 1.0]
    assert profile.get_float_column("Height") == [0.0, 1.0]


def test_set_scalar_overloads_int_to_float_and_text_to_choice(network):
    geometry = network.pipe.get_property("Geometry input")
    geometry.set_scalar("l-h")
    assert geometry.get_scalar_str() == "l-h"
    geometry.set_scalar(1)
    assert geometry.get_scalar_float() == 1.0


def test_message_types_are_one_character_texts():
    assert pytarno.TarnoNode().get_message_type() == []
