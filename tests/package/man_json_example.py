#!/usr/bin/env python3
# The JSON export as polezo-design(1) shows it, rendered by groff, against
# what polezo-design writes: the same keys in the same order, the line a
# string, every key quoted. Usage: man_json_example.py PAGE POLEZO_DESIGN
import json
import re
import subprocess
import sys

page, program = sys.argv[1], sys.argv[2]
text = subprocess.run(["groff", "-Tutf8", "-mandoc", "-P-cbou", "-rLL=400n", page], check=True,
                      capture_output=True, text=True).stdout
found = re.search(r"One object:\s*\u2018(\{.*?\})\u2019", text, re.S)
if not found:
    sys.exit("the page shows no JSON object")
shown = " ".join(found.group(1).split())
# The placeholders as values: b0 and g as numbers, the line already a string.
as_json = re.sub(r"\b(b[0-2]|a[0-2]|g)\b(?=[],}])", "0", shown)
try:
    example = json.loads(as_json)
except ValueError as e:
    sys.exit("the page's JSON does not parse: %s (%s)" % (shown, e))
real = json.loads(subprocess.run([program, "export", "1000 0.9 0 0", "--format", "json"], check=True,
                                 capture_output=True, text=True).stdout)
if list(example) != list(real) or not isinstance(example["line"], str):
    sys.exit("the page shows %s; polezo-design writes %s" % (shown, json.dumps(real)))
