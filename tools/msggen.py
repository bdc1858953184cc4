#!/usr/bin/env python3
"""Generates the C++ message classes from the schema files in schema/.

The schema format and its checks are in msggen_parse.py, the C++ that comes
out in msggen_write.py.

Usage: msggen.py OUT_DIR schema1.proto [schema2.proto ...]
"""
import os
import sys

# The two halves sit beside this file; the build must leave no bytecode in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from msggen_parse import SchemaError, read_schemas  # noqa: E402
from msggen_write import write_all  # noqa: E402


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        write_all(read_schemas(argv[2:]), argv[1])
    except SchemaError as e:
        print(f"msggen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
