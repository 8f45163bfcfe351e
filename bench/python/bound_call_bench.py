"""Cost of a bound call: get_scalar_float of a held property (goal: under 1
microsecond per call) and get_property of a held component, each beside
Python's own cost of calling a builtin method. The same members without the
bound call are measured by build/bench/bound_call_bench.

Usage: python3 bound_call_bench.py BIN_DIR
"""
import sys
import tempfile
import timeit

import pytarno

GOAL_NS = 1000.0


def per_call_ns(statement, namespace, repeat=7, number=200000):
    best = min(timeit.repeat(statement, globals=namespace, repeat=repeat, number=number))
    return best / number * 1e9


def main(bin_dir):
    with tempfile.TemporaryDirectory() as work:
        case = pytarno.TarnoModel(work + "/bench.tri", bin_dir)
        pipe = case.add_component("Pipe", [0.0, 0.0])
        length = pipe.get_property("Length")
        length.set_scalar(1000.0)
        names = {"length": length, "pipe": pipe, "number": 7}
        figures = [
            ("python builtin method call (number.bit_length())", "number.bit_length()"),
            ("TarnoProperty.get_spec_status() (bound, no result object)",
             "length.get_spec_status()"),
            ("TarnoProperty.get_scalar_float()", "length.get_scalar_float()"),
            ("TarnoComponent.get_property('Length')", "pipe.get_property('Length')"),
        ]
        results = {}
        for label, statement in figures:
            results[statement] = per_call_ns(statement, names)
            print("%-52s %8.1f ns per call" % (label, results[statement]))
        scalar = results["length.get_scalar_float()"]
        verdict = "met" if scalar < GOAL_NS else "MISSED"
        print("goal: get_scalar_float under %.0f ns per call: %s" % (GOAL_NS, verdict))
        return 0 if scalar < GOAL_NS else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
