"""Every bound method on live objects with hostile arguments: each call
either works or raises a Python exception; none may crash the process (the
sanitizer tree runs this too)."""
import itertools
import math

import pytest

import pytarno

HUGE_TEXT = "x" * 20000
HUGE_LIST = [1.0] * 5000
SKIPPED = {"__init__", "__new__", "__init_subclass__", "__subclasshook__", "__getattribute__",
           "__setattr__", "__delattr__", "__reduce__", "__reduce_ex__", "__dir__",
           "__format__", "__sizeof__", "__class__", "__setstate__"}


def bound_methods(cls):
    names = []
    for name in dir(cls):
        if name in SKIPPED:
            continue
        attribute = getattr(cls, name, None)
        if type(attribute).__name__ == "instancemethod":
            names.append(name)
    return names


def hostile_values(network, other_case):
    return [None, "", "x", b"\xff\xfe", "Length", HUGE_TEXT, 0, -1, 1, 2, 2 ** 31 - 1,
            2 ** 31, -2 ** 63, 2 ** 70, 1.5, math.nan, math.inf, -math.inf, 1e300, True,
            [], [1.0], [1.0, 2.0], HUGE_LIST, [[1.0, 2.0]], [[]], ["a"], [None], (1.0, 2.0),
            {"a": 1}, pytarno.TarnoType.node, network.pipe, network.left, network.steering,
            network.pipe.get_property("Length"), other_case, object()]


def argument_lists(network, other_case):
    """Each arity with every hostile value everywhere, plus well-typed
    argument lists with one position replaced. Made before the first call,
    which may delete what they name."""
    values = hostile_values(network, other_case)
    lists = [()]
    for arity in range(1, 5):
        # A refused call shows its arguments in the TypeError text, slowly for
        # a long list: the huge values go in a few lists only.
        for value in values if arity < 3 else values[:-4]:
            if arity == 1 or value is not HUGE_TEXT and value is not HUGE_LIST:
                lists.append((value,) * arity)
    lists += [("Height", HUGE_LIST), ("Pipe", HUGE_LIST), ("Pipe", [0.0, 0.0], HUGE_TEXT)]
    values = [value for value in values if value is not HUGE_LIST]
    shapes = [("Length",), (1,), (1, True), ("Pipe", [0.0, 0.0]), ("Pipe", [0.0, 0.0], "n"),
              (network.pipe, 1, network.valve, 1), (network.pipe, 1, network.left),
              ("Height", [1.0]), (network.pipe, [0.0, 0.0]), (network.left, network.right),
              (network.controller, 1, True), ("P 1", "Length"), (network.pipe, "Length"),
              ("P 1", "Length", 1.0), (network.pipe, "Length", 1.0), (network.pipe, 1.5),
              (network.pipe, network.pipe, 0)]
    for shape in shapes:
        for at, value in itertools.product(range(len(shape)), values):
            args = list(shape)
            args[at] = value
            lists.append(tuple(args))
    return lists


def call_everything(target, network, other_case):
    # Another case for TarnoModel arguments: copying the case into itself
    # over and over would double it each time.
    lists = argument_lists(network, other_case)
    for name in bound_methods(type(target)):
        method = getattr(target, name)
        for args in lists:
            try:
                method(*args)
            except (TypeError, ValueError, RuntimeError, IndexError, UnicodeDecodeError,
                    StopIteration):
                pass


@pytest.mark.parametrize("target", ["pipe", "valve", "left", "steering", "length", "profile",
                                    "tarno_type", "owned_node", "owned_item"])
def test_items_and_their_parts_survive_hostile_calls(network, new_case, target):
    objects = {
        "pipe": lambda: network.pipe,
        "valve": lambda: network.valve,
        "left": lambda: network.left,
        "steering": lambda: network.steering,
        "length": lambda: network.pipe.get_property("Length"),
        "profile": lambda: network.pipe.get_property("Profile").get_table(),
        "tarno_type": lambda: pytarno.TarnoType.node,
        "owned_node": pytarno.TarnoNode,
        "owned_item": lambda: pytarno.TarnoItem(1, "c", "k", "P", "n", pytarno.physical, "t"),
    }
    call_everything(objects[target](), network, new_case("other.tri"))


def test_the_case_survives_hostile_calls(network, new_case):
    call_everything(network.case, network, new_case("other.tri"))
    # Whatever the calls left, the case still answers (its texts may hold
    # the invalid UTF-8 given as a name, hence no text results here).
    assert network.case.get_all_components()
    assert network.case.get_number_of_species() >= 0


def test_the_engine_survives_hostile_calls(network, new_case):
    engine = pytarno.TarnoEngine.get_instance()
    engine.initialize_engine(network.case)
    engine.run_steady()
    try:
        call_everything(engine, network, new_case("other.tri"))
    finally:
        try:
            engine.close_engine()
        except RuntimeError:
            pass


ITEM_ARGUMENTS = (1, "Pipe", "PIPE", "P", "x", pytarno.physical, "Pipe")


class OwnNode(pytarno.TarnoNode):
    pass


class ItemInitOnNode(pytarno.TarnoNode):
    # Skips TarnoNode.__init__ and reaches TarnoItem's through super.
    def __init__(self):
        super(pytarno.TarnoNode, self).__init__(*ITEM_ARGUMENTS)


class ItemInitOnLine(pytarno.TarnoSignalLine):
    def __init__(self):
        pytarno.TarnoItem.__init__(self, *ITEM_ARGUMENTS)


def nearest_bound_class(obj):
    return next((cls for cls in type(obj).__mro__ if cls.__module__ == "pytarno"), None)


def test_every_constructor_refuses_an_object_of_every_other_class(network, tmp_path, bin_dir):
    made = str(tmp_path / "made.tri")
    arguments = {
        pytarno.TarnoType: (1,),
        pytarno.TarnoItem: ITEM_ARGUMENTS,
        pytarno.TarnoProperty: (),
        pytarno.TarnoComponent: (),
        pytarno.TarnoTable: (),
        pytarno.TarnoNode: (),
        pytarno.TarnoSignalLine: (),
        pytarno.TarnoModel: (made, bin_dir),
        pytarno.TarnoEngine: (),
    }
    objects = [pytarno.TarnoType.node, pytarno.TarnoItem(*ITEM_ARGUMENTS),
               network.pipe.get_property("Length"), network.pipe, network.controller,
               network.pipe.get_property("Profile").get_table(), network.left, pytarno.TarnoNode(),
               network.steering, pytarno.TarnoSignalLine(), network.case,
               pytarno.TarnoEngine.get_instance(), OwnNode(), object()]
    shown = [repr(obj) for obj in objects]
    for cls, args in arguments.items():
        for obj in objects:
            if nearest_bound_class(obj) is cls:
                continue
            with pytest.raises(TypeError):
                cls.__init__(obj, *args)
    # Every object is as it was and every class still constructs its own.
    assert [repr(obj) for obj in objects] == shown
    assert network.pipe.get_property("Length").get_description() == "Length"
    assert repr(pytarno.TarnoItem(*ITEM_ARGUMENTS)) == "<Tarnoitem 'P x'>"
    assert repr(OwnNode()).startswith("<TarnoNode '")
    assert not (tmp_path / "made.tri").exists()


@pytest.mark.parametrize("make", [
    lambda: pytarno.TarnoItem.__init__(pytarno.TarnoNode(), *ITEM_ARGUMENTS),
    lambda: pytarno.TarnoItem.__init__(pytarno.TarnoSignalLine.__new__(pytarno.TarnoSignalLine),
                                       *ITEM_ARGUMENTS),
    ItemInitOnNode,
    ItemInitOnLine,
])
def test_the_item_constructor_on_a_subclass_object_raises_pybind11s_self_error(make):
    for attempt in range(2):
        with pytest.raises(TypeError, match="called with invalid or missing `self` argument"):
            make()


def test_guarded_constructors_keep_their_name_signature_and_errors():
    init = pytarno.TarnoItem.__init__
    assert init.__name__ == "__init__"
    assert init.__doc__.startswith("__init__(self: pytarno.TarnoItem, arg0: int, arg1: str")
    with pytest.raises(TypeError, match=r"^__init__\(\): incompatible constructor arguments"):
        pytarno.TarnoItem(1)
    with pytest.raises(RuntimeError, match="^Invalid call to default constructor of tarno_component$"):
        pytarno.TarnoComponent()

    class OwnItem(pytarno.TarnoItem):
        def __init__(self):
            super().__init__(*ITEM_ARGUMENTS)
    assert OwnItem().get_complete_name_spec() == "P x"
    assert OwnNode().get_connected_components() == []
