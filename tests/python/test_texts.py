"""Texts a script sets are the texts it reads back, before and after a save
and a reopen in a fresh model: copy names cut on a character boundary so
that they fit their field, trailing blanks and NULs as padding, table texts
within the width of their cells, and error messages whose bytes are not
UTF-8 arriving escaped."""
import pytest

import pytarno

# Names of 128 bytes, the longest a name may be.
LONG_NAMES = ["\u00e9" * 64, "\u6c34" * 42 + "aa", "\U0001f600" * 32, "n" * 128]


def reopened(case, bin_dir):
    case.save_model_input()
    path = case.get_case_path()
    case.close()
    return pytarno.TarnoModel(path, bin_dir)


def pipe_between_nodes(case, name, y):
    pipe = case.add_component("Pipe", [0.0, y], name)
    pipe.get_property("Geometry input").set_scalar("Length")
    pipe.get_property("Length").set_scalar(100.0)
    case.connect(pipe, 1, case.add_node("Hydraulic node", [-1.0, y]))
    case.connect(pipe, 2, case.add_node("Hydraulic node", [1.0, y]))
    return pipe


def assert_cut_copy(copy, source, suffix):
    assert copy.endswith(suffix)
    assert len(copy.encode()) <= 128
    assert source.startswith(copy[:-len(suffix)])


@pytest.mark.parametrize("name", LONG_NAMES, ids=["2-byte", "3-byte", "4-byte", "1-byte"])
def test_copies_of_long_names_are_whole_characters_after_a_reopen(new_case, bin_dir, name):
    case = new_case()
    pipe = pipe_between_nodes(case, name, 0.0)
    copy = case.add_component(pipe, [5.0, 0.0])
    assert_cut_copy(copy.get_name(), name, "_0")
    cut = case.split_pipe(pipe, 40.0)
    split = [c for c in cut.get_connected_components() if c.get_name() != name][0]
    assert_cut_copy(split.get_name(), name, "_1")

    other = new_case("other.tri")
    source = pipe_between_nodes(other, "feed", 0.0)
    source.get_connected_node(1).set_name(name)
    case.copy_all_from_model(other)
    node_copy = [n for n in case.get_all_nodes_str() if n.startswith("N " + name[:10])][0]
    assert_cut_copy(node_copy[len("N "):], name, "_1")

    repr(copy)
    case.validate_model_input()
    components = sorted(case.get_all_components_str())
    nodes = sorted(case.get_all_nodes_str())
    again = reopened(case, bin_dir)
    assert sorted(again.get_all_components_str()) == components
    assert sorted(again.get_all_nodes_str()) == nodes
    assert again.get_component(copy.get_complete_name_spec()).get_name() == copy.get_name()
    assert again.get_node(node_copy).get_complete_name_spec() == node_copy
    again.validate_model_input()


def test_every_copy_of_a_long_name_fits(new_case, bin_dir):
    case = new_case()
    pipe = case.add_component("Pipe", [0.0, 0.0], "n" * 128)
    names = [case.add_component(pipe, [0.0, 0.0]).get_name() for _ in range(110)]
    assert len(set(names)) == 110
    assert names[100] == "n" * 124 + "_100"
    again = reopened(case, bin_dir)
    assert again.get_component("P " + names[109]).get_name() == names[109]


def test_texts_read_the_same_before_and_after_a_reopen(new_case, bin_dir):
    case = new_case()
    pipe = case.add_component("Pipe", [0.0, 0.0], "main")
    pipe.set_comment("abc  ")
    pipe.add_keyword("ab\0")
    pipe.add_keyword("trail ")
    tank = case.add_component("Multi species supplier tank", [0.0, 10.0], "T")
    species = tank.get_property("Species names").get_table()
    species.set_string_column("Species name", ["salt  ", "a\0", " lead"])
    held = (pipe.get_comment(), pipe.get_keywords(), species.get_string_column("Species name"))
    assert held == ("abc", ["ab", "trail "], ["salt", "a", " lead"])

    again = reopened(case, bin_dir)
    pipe = again.get_component("P main")
    species = again.get_component("MT T").get_property("Species names").get_table()
    assert (pipe.get_comment(), pipe.get_keywords(),
            species.get_string_column("Species name")) == held


def test_a_table_text_wider_than_its_cell_is_refused_by_the_setter(new_case, bin_dir):
    case = new_case()
    tank = case.add_component("Multi species supplier tank", [0.0, 0.0], "T")
    species = tank.get_property("Species names").get_table()
    species.set_string_column("Species name", ["salt"])
    wide = "w" * 61
    for call in (lambda: species.set_string_column("Species name", [wide]),
                 lambda: species.set_string_data([["sugar", wide]])):
        with pytest.raises(ValueError) as refused:
            call()
        assert str(refused.value) == \
            "Text of column Species name is longer than 60 characters: " + wide
        assert species.get_string_column("Species name") == ["salt"]
    species.set_string_column("Species name", ["w" * 60])
    again = reopened(case, bin_dir)
    table = again.get_component("MT T").get_property("Species names").get_table()
    assert table.get_string_column("Species name") == ["w" * 60]


def test_the_empty_name_is_taken_once(new_case, bin_dir):
    case = new_case()
    case.add_component("Pipe", [0.0, 0.0], "")
    for name in ("", "  ", "\0"):
        with pytest.raises(ValueError, match="^Component with name  already exists$"):
            case.add_component("Pipe", [0.0, 1.0], name)
    again = reopened(case, bin_dir)
    assert again.get_component("P ").get_name() == ""
    with pytest.raises(ValueError):
        again.add_component("Pipe", [0.0, 1.0], "")


def test_messages_with_bytes_that_are_not_utf8_arrive_escaped(network):
    case = network.case
    with pytest.raises(ValueError) as missing:
        case.get_component(b"P \xc3")
    assert str(missing.value) == "P \\xc3does not exist in TarnoModel object"
    network.pipe.set_name(b"\xff\xfe")
    with pytest.raises(ValueError) as no_keyword:
        network.pipe.remove_keyword("none")
    assert str(no_keyword.value) == "P \\xff\\xfe has no keyword none"
    # Texts that are UTF-8 arrive as they stand, with their types.
    with pytest.raises(ValueError, match="^P \u00e9does not exist in TarnoModel object$"):
        case.get_component("P \u00e9")
    with pytest.raises(RuntimeError, match="^Elevation is not a table$"):
        network.left.get_property("Elevation").get_table()


def test_controller_and_line_names_stay_one_each_after_a_reopen(new_case, bin_dir):
    case = new_case()
    sensor = case.add_component("Sensor", [0.0, 0.0], "S")
    lines = [case.connect(sensor, 1, case.add_component("PID controller", [1.0, float(i)]), 1)
             for i in range(50)]
    case.add_component("PID controller", [2.0, 0.0], "C")
    with pytest.raises(ValueError, match="^Component with name C already exists$"):
        case.add_component("PID controller", [2.0, 1.0], "C")
    names = sorted(line.get_complete_name_spec() for line in lines)
    assert len(set(names)) == 50
    again = reopened(case, bin_dir)
    assert len([c for c in again.get_all_components_str() if c.startswith("PID ")]) == 51
    with pytest.raises(ValueError, match="^Component with name C already exists$"):
        again.add_component("PID controller", [2.0, 1.0], "C")
    fed = again.get_component("SE S")
    assert sorted(line.get_complete_name_spec()
                  for line in fed.get_connected_sigline(1, False)) == names
