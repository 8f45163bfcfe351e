"""Cost of results and engine calls through Python: after a steady run of a
case of 10,000 pipes, reload_output, the head series and four extremes of
every pipe (six calls per pipe, get_property included), and get_value of the
engine between steps. The same members without the bound call are measured
by build/bench/results_call_bench; the binding's share is the difference,
per call.

Usage: python3 results_call_bench.py BIN_DIR
"""
import sys
import tempfile
import timeit

import pytarno

PIPES = 10000


def build(case):
    previous = None
    pipes = []
    for i in range(PIPES):
        pipe = case.add_component("Pipe", [float(i), 0.0])
        pipe.get_property("Length").set_scalar(10.0)
        pipe.get_property("Inner diameter").set_scalar(0.3)
        if previous is not None:
            case.connect(previous, 2, pipe, 1)
        previous = pipe
        pipes.append(pipe)
    case.run_steady()
    return pipes


def every_pipe(pipes):
    for pipe in pipes:
        head = pipe.get_property("Head")
        head.get_series_pipe()
        head.get_extr_min_pipe()
        head.get_extr_max_pipe()
        head.get_extr_tmin_pipe()
        head.get_extr_tmax_pipe()


def look_up_heads(pipes):
    for pipe in pipes:
        pipe.get_property("Head")


def minima(heads):
    for head in heads:
        head.get_extr_min_pipe()


def best(statement, names, number, repeat=5):
    return min(timeit.repeat(statement, globals=names, repeat=repeat, number=number)) / number


def main(bin_dir):
    with tempfile.TemporaryDirectory() as work:
        case = pytarno.TarnoModel(work + "/chain.tri", bin_dir)
        pipes = build(case)
        engine = pytarno.TarnoEngine.get_instance()
        names = {"case": case, "pipes": pipes, "every_pipe": every_pipe, "engine": engine,
                 "look_up_heads": look_up_heads, "minima": minima,
                 "name": pipes[PIPES // 2].get_complete_name_spec(), "number": 7}
        print("%-48s %10.3f ms" % ("TarnoModel.reload_output()",
                                   best("case.reload_output()", names, 5) * 1e3))
        sweep = best("every_pipe(pipes)", names, 3)
        print("%-48s %10.3f ms (%.1f ns per call)" % (
            "series and four extremes of every pipe's head", sweep * 1e3, sweep / (6 * PIPES) * 1e9))
        names["held"] = [pipe.get_property("Head") for pipe in pipes]
        for label, statement in (("get_property('Head') of every pipe", "look_up_heads(pipes)"),
                                 ("get_extr_min_pipe() of every pipe's head",
                                  "minima(held)")):
            sweep = best(statement, names, 3)
            print("%-48s %10.3f ms (%.1f ns per call)" % (label, sweep * 1e3,
                                                        sweep / PIPES * 1e9))
        engine.initialize_engine(case)
        engine.run_steady()
        engine.run_time_step()
        print("%-48s %10.1f ns per call" % ("python builtin method call (number.bit_length())",
                                            best("number.bit_length()", names, 200000) * 1e9))
        print("%-48s %10.1f ns per call" % ("TarnoEngine.get_value(name, 'Head 1')",
                                            best("engine.get_value(name, 'Head 1')", names,
                                                 200000) * 1e9))
        engine.close_engine()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
