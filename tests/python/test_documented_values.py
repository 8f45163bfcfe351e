"""The class tables of docs/catalogue.md let a user compute what the engine
gives: for every component class the documents list, each output's value at
the steady state is S + q + 0.1·p + 0.01·k with the documented inputs of S,
ordinal q, point p and species k."""
import pathlib
import re

import pytest

import pytarno

CATALOGUE = pathlib.Path(__file__).resolve().parents[2] / "docs" / "catalogue.md"
HEADING = re.compile(r"^#### `([^`]+)` (.+) \(prefix ([^,)]+)(, a pipe)?\)$")


def documented_classes():
    """Component type name -> {"inputs": the inputs of S, "outputs": [(q, name,
    p, k)] as the table gives them}."""
    classes, current, nodes = {}, None, False
    for line in CATALOGUE.read_text(encoding="utf-8").splitlines():
        heading = HEADING.match(line)
        if line.startswith("### "):
            # The engine has no nodes; a node class may share a type name.
            nodes = line == "### Nodes"
            current = None
        elif heading and not nodes:
            current = {"inputs": [], "outputs": []}
            classes[heading.group(2)] = current
        elif current is not None and line.startswith("S sums: "):
            current["inputs"] = re.findall(r'"([^"]+)"', line)
        elif current is not None and line.startswith("| ") and not line.startswith("| q "):
            q, name, p, k = [cell.strip() for cell in line.strip("|").split("|")][:4]
            if q != "—":
                current["outputs"].append((q, name.strip('"'), p, k))
    return classes


def expanded(q, name, k):
    """One (ordinal, description, species) per species of a composition row."""
    if not k:
        return [(int(q), name, 0)]
    first, step = re.fullmatch(r"(\d+) \+ (\d+)·\(k − 1\)", q).groups()
    last = int(re.fullmatch(r"1 to (\d+)", k).group(1))
    return [(int(first) + int(step) * (s - 1), name.replace(" k", " " + str(s), 1), s)
            for s in range(1, last + 1)]


def test_the_documented_ordinals_give_the_engines_values(engine, new_case):
    classes = documented_classes()
    case = new_case()
    offered = case.get_possible_phys_comp_type() + case.get_possible_ctrl_comp_type()
    assert set(offered) <= set(classes)
    made = [(name, case.add_component(name, [10.0 * i, 0.0])) for i, name in enumerate(offered)]
    pipe = case.add_component("Pipe", [0.0, 50.0], "long")
    pipe.get_property("Length").set_scalar(100.0)
    made.append(("Pipe", pipe))
    engine.initialize_engine(case)
    engine.run_steady()
    checked = 0
    for type_name, component in made:
        documented = classes[type_name]
        complete = component.get_complete_name_spec()
        inputs = [component.get_property(name) for name in documented["inputs"]]
        s = sum(p.get_scalar_float() for p in inputs if p.get_spec_status())
        elements = component.get_num_elements() if component.is_pipe() else 0
        for q, name, p, k in documented["outputs"]:
            for ordinal, description, species in expanded(q, name, k):
                if p.startswith("element point"):
                    wanted = [s + ordinal + 0.1 * (i + 1) + 0.01 * species
                              for i in range(elements + 1)]
                    got = engine.get_vector(complete, description)
                else:
                    point = int(p) if p else 0
                    wanted = [s + ordinal + 0.1 * point + 0.01 * species]
                    got = [engine.get_value(complete, description)]
                assert got == pytest.approx(wanted, rel=1e-6), (complete, description)
                checked += 1
    assert checked > 400
    engine.close_engine()
