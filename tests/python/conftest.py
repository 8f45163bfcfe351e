"""Fixtures of the pytarno tests: the bin directory of the build tree the
module was imported from, and small cases made in a temporary directory."""
import os
import pathlib

import pytest

import pytarno

BUILD_DIR = pathlib.Path(os.environ.get(
    "TARNO_BUILD_DIR", pathlib.Path(pytarno.__file__).resolve().parent.parent))
BIN_DIR = str(BUILD_DIR / "bin")


@pytest.fixture
def bin_dir():
    return BIN_DIR


@pytest.fixture
def engine():
    """The engine; every test leaves it closed and releases its case."""
    engine = pytarno.TarnoEngine.get_instance()
    yield engine
    try:
        engine.close_engine()
    except RuntimeError:
        pass


@pytest.fixture
def new_case(tmp_path):
    """Makes empty new cases: new_case() or new_case("name.tri")."""
    def make(name="net.tri"):
        return pytarno.TarnoModel(str(tmp_path / name), BIN_DIR)
    return make


class Network:
    """Two nodes joined by pipe P 1, a control valve on the second node
    steered by a PID controller, and a sensor measuring the pipe."""

    def __init__(self, case):
        self.case = case
        self.left = case.add_node("Hydraulic node", [0.0, 0.0])
        self.right = case.add_node("Hydraulic node", [100.0, 0.0])
        self.pipe = case.add_component("Pipe", [50.0, 0.0], "1")
        self.valve = case.add_component("Control valve", [150.0, 0.0], "V")
        self.controller = case.add_component("PID controller", [150.0, 50.0], "C")
        self.sensor = case.add_component("Sensor", [50.0, 50.0], "S")
        case.connect(self.pipe, 1, self.left)
        case.connect(self.pipe, 2, self.right)
        case.connect(self.valve, 1, self.right)
        self.steering = case.connect(self.controller, 1, self.valve, 3)
        self.measuring = case.connect(self.pipe, 1, self.sensor, 1)
        self.feeding = case.connect(self.sensor, 1, self.controller, 1)


@pytest.fixture
def network(new_case):
    return Network(new_case())


class RunCase:
    """Three nodes, pipe P 1 of 100 m between the first two and check valve
    V 1 after it, saved: a case the computation programs and the engine
    run on."""

    def __init__(self, case):
        self.case = case
        nodes = [case.add_node("Hydraulic node", [100.0 * i, 0.0]) for i in range(3)]
        self.first, self.middle, self.last = nodes
        self.pipe = case.add_component("Pipe", [50.0, 0.0], "1")
        case.connect(self.pipe, 1, self.first)
        case.connect(self.pipe, 2, self.middle)
        self.pipe.get_property("Length").set_scalar(100.0)
        self.pipe.get_property("Inner diameter").set_scalar(0.5)
        self.valve = case.add_component("Check valve", [150.0, 0.0], "1")
        case.connect(self.valve, 1, self.middle)
        case.connect(self.valve, 2, self.last)
        case.save_model_input()

    def transient(self):
        for mode, value in (("Engineering mode", 0.0), ("Transient mode", 1.0)):
            self.case.get_property(mode).set_scalar(value)


@pytest.fixture
def run_case(new_case):
    return RunCase(new_case())
