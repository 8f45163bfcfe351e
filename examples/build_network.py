"""Builds a small network in a new case, saves it, opens it again and prints
what the case holds.

Usage: python3 build_network.py BIN_DIR CASE.tri
"""
import sys

import pytarno


def build(case_path, bin_dir):
    # A case path that does not exist yet becomes a new case from the template.
    case = pytarno.TarnoModel(case_path, bin_dir)
    upstream = case.add_node("Hydraulic node", [0.0, 0.0])
    downstream = case.add_node("Hydraulic node", [1000.0, 0.0])
    pipe = case.add_component("Pipe", [500.0, 0.0], "main")
    case.connect(pipe, 1, upstream)
    case.connect(pipe, 2, downstream)
    upstream.get_property("Elevation").set_scalar(10.0)
    downstream.get_property("Elevation").set_scalar(4.0)
    # A scalar, a choice and a table.
    pipe.get_property("Inner diameter").set_scalar(0.5)
    pipe.get_property("Geometry input").set_scalar("l-h")
    profile = pipe.get_property("Profile").get_table()
    profile.set_float_column("X-distance", [0.0, 400.0, 1000.0])
    profile.set_float_column("Height", [10.0, 6.0, 4.0])
    case.save_model_input()


def value_text(item, description):
    prop = item.get_property(description)
    if not prop.get_spec_status():
        return "(no value)"
    return prop.get_scalar_str() or "%g" % prop.get_scalar_float()


def show(case_path, bin_dir):
    case = pytarno.TarnoModel(case_path, bin_dir)
    print(case)
    for node in sorted(case.get_all_nodes(), key=lambda n: n.get_name()):
        print("  %r  Elevation %s" % (node, value_text(node, "Elevation")))
    for key, component in sorted(case, key=lambda entry: entry[0]):
        print("  %s %r" % (key, component))
        for description in ("Inner diameter", "Geometry input", "Length"):
            print("    %-16s %s" % (description, value_text(component, description)))
        profile = component.get_property("Profile").get_table()
        for column in ("X-distance", "Height"):
            print("    %-16s %s" % (column, profile.get_float_column(column)))
        for point in (1, 2):
            print("    point %d on %r" % (point, component.get_connected_node(point)))


def main(argv):
    if len(argv) != 3:
        print("usage: %s BIN_DIR CASE.tri" % argv[0], file=sys.stderr)
        return 2
    try:
        build(argv[2], argv[1])
        show(argv[2], argv[1])
    except (RuntimeError, ValueError, IndexError) as error:
        print("error: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
