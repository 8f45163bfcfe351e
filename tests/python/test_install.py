"""An install into a temporary prefix: the module, its libraries and the bin
directory land where the README says, and the example runs from there with
nothing of the build tree on its paths."""
import os
import pathlib
import subprocess
import sys

import pytest

from conftest import BUILD_DIR

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
PYTHON_DIR = "lib/python%d.%d/dist-packages" % sys.version_info[:2]


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    root = tmp_path_factory.mktemp("prefix")
    subprocess.run(["cmake", "--install", str(BUILD_DIR), "--prefix", str(root)], check=True,
                   stdout=subprocess.DEVNULL)
    return root


def run_installed(prefix, *args):
    env = dict(os.environ, PYTHONPATH=str(prefix / PYTHON_DIR))
    return subprocess.run([sys.executable, *args], env=env, cwd=str(prefix), check=True,
                          capture_output=True, text=True).stdout


def test_module_imports_from_the_prefix_alone(prefix):
    where = run_installed(prefix, "-c", "import pytarno; print(pytarno.__file__)")
    assert where.startswith(str(prefix / PYTHON_DIR))
    assert (prefix / "lib/tarno/bin/tarnodef.dat").is_file()
    assert (prefix / "lib/tarno/bin/untitled.tri").is_file()


def test_example_runs_from_the_prefix(prefix):
    shown = run_installed(prefix, str(SOURCE_DIR / "examples/build_network.py"),
                          str(prefix / "lib/tarno/bin"), str(prefix / "example.tri"))
    assert "<TarnoComponent 'P main'>" in shown
    assert "Height           [10.0, 6.0, 4.0]" in shown
    # The installed programs run on the installed libraries.
    assert "transient run (unlomar.exe stand-in 1.0.0)" in shown
    assert "engine from 0 to 0.05 by 0.01" in shown


def test_readme_shows_the_example_whole():
    readme = (SOURCE_DIR / "README.md").read_text()
    example = (SOURCE_DIR / "examples/build_network.py").read_text()
    assert "```python\n" + example + "```" in readme


@pytest.mark.parametrize("source, fence", [("CMakeLists.txt", "cmake"),
                                           ("build_network.cpp", "cpp")])
def test_readme_shows_the_native_example_whole(source, fence):
    readme = (SOURCE_DIR / "README.md").read_text()
    text = (SOURCE_DIR / "examples/native" / source).read_text()
    assert "```%s\n%s```" % (fence, text) in readme
