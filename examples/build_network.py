"""Builds a small network in a new case, saves it, opens it again and prints
what the case holds; then runs the steady and the transient computation and
prints results, and drives the in-process engine a few time steps.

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


def numbers(values):
    return " ".join("%.3f" % value for value in values)


def print_results(case, pipe):
    print("  output times %s" % ", ".join("%g" % t for t in case.get_time_steps()))
    head = pipe.get_property("Head")
    # Element points run from 0 (point 1 of the pipe) to its element count.
    for point in (0, pipe.get_num_elements()):
        print("    Head at element point %d: %s" % (point, numbers(head.get_series(point))))
        print("      min %.3f at %g, max %.3f at %g" % (
            head.get_extr_min(point), head.get_extr_tmin(point),
            head.get_extr_max(point), head.get_extr_tmax(point)))
    for component in sorted(case.get_all_components(), key=lambda c: c.get_name()):
        for kind, time, text in zip(component.get_message_type(),
                                    component.get_message_time(), component.get_messages()):
            print("    message %s at %g on %r: %s" % (kind, time, component, text))


def run(case_path, bin_dir):
    case = pytarno.TarnoModel(case_path, bin_dir)
    pipe = case.get_component("P main")
    # The bundled stand-in programs attach a message where a keyword asks.
    pipe.add_keyword("lomar:message=W")
    case.run_steady()
    print("steady run (%s)" % case.get_tarno_version())
    print_results(case, pipe)
    for description, value in (("Engineering mode", 0.0), ("Transient mode", 1.0),
                               ("Simulation time", 0.05), ("Output increment", 1.0)):
        case.get_property(description).set_scalar(value)
    case.run_unsteady()
    print("transient run (%s)" % case.get_tarno_version())
    print_results(case, pipe)
    return case


def drive_engine(case):
    # The engine attaches to the saved case and keeps it until it is closed.
    engine = pytarno.TarnoEngine.get_instance()
    engine.initialize_engine(case)
    engine.run_steady()
    print("engine from %g to %g by %g" % (
        engine.get_start_time(), engine.get_end_time(), engine.get_delta_t()))
    for step in range(1, 4):
        engine.set_value("P main", "Inner diameter", 0.5 + 0.1 * step)
        engine.run_time_step()
        along = engine.get_vector("P main", "Head")
        print("  t = %g  Head 1 = %.3f  Head along: %d values, %s ... %s" % (
            engine.get_current_time(), engine.get_value("P main", "Head 1"), len(along),
            numbers(along[:2]), numbers(along[-1:])))
    engine.finish_unsteady()
    engine.close_engine()


def main(argv):
    if len(argv) != 3:
        print("usage: %s BIN_DIR CASE.tri" % argv[0], file=sys.stderr)
        return 2
    try:
        build(argv[2], argv[1])
        show(argv[2], argv[1])
        drive_engine(run(argv[2], argv[1]))
    except (RuntimeError, ValueError, IndexError) as error:
        print("error: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
