"""Pickling and copying pytarno objects: refused with TypeError for every
class, protocol and route into the standard reduction, never an abort of the
interpreter. The enumeration keeps its pickling from protocol 2 on. The calls
run in a child process, so that an abort fails the test instead of ending
pytest."""
import json
import subprocess
import sys
import textwrap

import pytest

from conftest import BIN_DIR

CHILD = textwrap.dedent(r"""
    import copy, copyreg, json, pickle, sys
    import pytarno

    case = pytarno.TarnoModel(sys.argv[1], sys.argv[2])
    node = case.add_node("Hydraulic node", [0.0, 0.0])
    pipe = case.add_component("Pipe", [50.0, 0.0])
    line = case.connect(pipe, 1, case.add_component("Sensor", [50.0, 50.0]), 1)
    length = pipe.get_property("Length")

    class Item(pytarno.TarnoItem): pass
    class Property(pytarno.TarnoProperty): pass
    class Node(pytarno.TarnoNode): pass
    class SignalLine(pytarno.TarnoSignalLine): pass
    class Model(pytarno.TarnoModel): pass

    objects = {
        "TarnoItem": pytarno.TarnoItem(5, "Pipe", "PIPE", "P", "7", pytarno.physical, "Pipe"),
        "TarnoProperty": length,
        "TarnoComponent": pipe,
        "TarnoTable": pipe.get_property("Profile").get_table(),
        "TarnoNode": node,
        "TarnoSignalLine": line,
        "TarnoModel": case,
        "TarnoEngine": pytarno.TarnoEngine.get_instance(),
        "TarnoType": pytarno.TarnoType.node,
        "Item": Item(5, "Pipe", "PIPE", "P", "7", pytarno.physical, "Pipe"),
        "Property": Property(),
        "Node": Node(),
        "SignalLine": SignalLine(),
        "Model": Model(sys.argv[3], sys.argv[2]),
    }
    calls = {"__reduce__": lambda o: o.__reduce__(),
             "copy": copy.copy, "deepcopy": copy.deepcopy,
             "object.__reduce__": object.__reduce__,
             "copyreg._reduce_ex": lambda o: copyreg._reduce_ex(o, 0)}
    for protocol in range(6):
        calls["dumps %d" % protocol] = lambda o, p=protocol: pickle.dumps(o, p)
        calls["__reduce_ex__ %d" % protocol] = lambda o, p=protocol: o.__reduce_ex__(p)

    def outcome(call, target):
        try:
            result = call(target)
        except Exception as error:
            return "%s: %s" % (type(error).__name__, error)
        if isinstance(result, bytes):
            result = pickle.loads(result)
        return "ok %r" % (result,)

    results = {name: {call: outcome(function, target) for call, function in calls.items()}
               for name, target in objects.items()}
    base = pytarno.TarnoItem.__mro__[-2]
    results["base"] = {"()": outcome(lambda b: b(), base), "(node)": outcome(lambda b: b(node), base),
                       "__new__": outcome(lambda b: b.__new__(b), base)}
    results["reduce_ex 2 of TarnoType"] = repr(pytarno.TarnoType.node.__reduce_ex__(2)[1:])
    results["bytes of TarnoType"] = [pickle.dumps(pytarno.TarnoType.node, p).hex()
                                     for p in range(2, 6)]
    print(json.dumps(results))
""")


@pytest.fixture(scope="module")
def outcomes(tmp_path_factory):
    folder = tmp_path_factory.mktemp("pickling")
    run = subprocess.run([sys.executable, "-c", CHILD, str(folder / "net.tri"), BIN_DIR,
                          str(folder / "other.tri")], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr[-2000:]
    return json.loads(run.stdout.splitlines()[-1])


CLASSES = ["TarnoItem", "TarnoProperty", "TarnoComponent", "TarnoTable", "TarnoNode",
           "TarnoSignalLine", "TarnoModel", "TarnoEngine"]
SUBCLASSES = ["Item", "Property", "Node", "SignalLine", "Model"]


@pytest.mark.parametrize("name", CLASSES + SUBCLASSES)
def test_every_class_refuses_every_protocol_and_every_copy(outcomes, name):
    qualified = ("pytarno." if name in CLASSES else "__main__.") + name
    refusal = "TypeError: cannot pickle '%s' object" % qualified
    results = outcomes[name]
    through_base = {"object.__reduce__", "copyreg._reduce_ex"}
    for call, result in results.items():
        if call in through_base:
            # The standard reduction itself, past the class's own: the shared
            # base refuses.
            assert result == "TypeError: pybind11_object: No constructor defined!"
        else:
            assert result == refusal, call


def test_the_enumeration_pickles_from_protocol_2_on_and_refuses_below(outcomes):
    results = outcomes["TarnoType"]
    refusal = "TypeError: cannot pickle 'pytarno.TarnoType' object"
    for protocol in range(2, 6):
        assert results["dumps %d" % protocol] == "ok TarnoType.node"
    for call in ("dumps 0", "dumps 1", "__reduce_ex__ 0", "__reduce_ex__ 1", "__reduce__"):
        assert results[call] == refusal, call
    assert results["copy"] == results["deepcopy"] == "ok TarnoType.node"
    assert outcomes["reduce_ex 2 of TarnoType"] == \
        "((<class 'pytarno.TarnoType'>,), (2,), None, None)"
    # The bytes the module wrote before its classes refused the lower protocols.
    assert outcomes["bytes of TarnoType"] == [
        "80026370797461726e6f0a5461726e6f547970650a7100298171014b02857102622e",
        "80036370797461726e6f0a5461726e6f547970650a7100298171014b02857102622e",
        "80049521000000000000008c0770797461726e6f948c095461726e6f547970659493942981944b028594622e",
        "80059521000000000000008c0770797461726e6f948c095461726e6f547970659493942981944b028594622e"]


def test_the_shared_base_type_refuses_to_be_called(outcomes):
    refusal = "TypeError: pybind11_object: No constructor defined!"
    assert outcomes["base"] == {"()": refusal, "(node)": refusal, "__new__": refusal}
