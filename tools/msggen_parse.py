"""Reads the schema files of schema/ into a checked model for msggen_write.

Schema format: a subset of proto2 syntax, one file per family of messages.

    syntax = "proto2";                 // optional
    package proto;                     // optional; must be `proto` when given
    import "other.proto";              // types of another schema file
    enum Kind { First = 1; Second = 2; }           // top level or nested
    message Row {
      enum Type { A = 1; B = 2; }
      message Inner { optional int32 x = 1; }      // nested message
      required int32 id = 1;
      optional string name = 2 [default = "none"];
      optional Type type = 3;                      // enum default: first member
      repeated Inner inner = 4;
    }

Scalar kinds: int32, uint32, int64, bool, float, string and enums, as
`optional` or `required`. Messages only as `repeated` fields. Field numbers
1..64. Comments are // and /* */. `option` lines are ignored.

read_schemas(paths) parses every file, checks imports, names and numbers, and
links each field to its kind and target; SchemaError names file and line.
"""
import os
import re

SCALAR_KINDS = ("int32", "uint32", "int64", "bool", "float", "string")

CPP_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue
co_await co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr
operator or or_eq private protected public register reinterpret_cast requires return short signed sizeof
static static_assert static_cast struct switch template this thread_local throw true try typedef typeid
typename union unsigned using virtual void volatile wchar_t while xor xor_eq""".split())
RESERVED = {"Parse", "ParseFields", "Serialize", "ByteSize", "Clear", "IsInitialized", "Print", "PrintTo",
            "TypeName", "cached_byte_size", "has_flag_0", "has_flag_1", "kTypeName"}


class SchemaError(Exception):
    pass


class Enum:
    def __init__(self, name, parent, members):
        self.name, self.parent, self.members = name, parent, members  # members: [(name, value)]

    def cpp(self):
        return (self.parent.cpp() if self.parent else "::proto") + "::" + self.name


class Field:
    def __init__(self, label, type_name, name, number, default, line):
        self.label, self.type_name, self.name, self.number = label, type_name, name, number
        self.default, self.line = default, line
        self.kind = None      # scalar kind, "enum" or "message"
        self.target = None    # Enum or Message


class Message:
    def __init__(self, name, parent):
        self.name, self.parent = name, parent
        self.fields, self.enums, self.messages = [], [], []

    def cpp(self):
        return (self.parent.cpp() if self.parent else "::proto") + "::" + self.name

    def full_name(self):
        return (self.parent.full_name() if self.parent else "proto") + "." + self.name


class Schema:
    def __init__(self, path):
        self.path = path
        self.stem = os.path.splitext(os.path.basename(path))[0]
        self.imports, self.enums, self.messages = [], [], []


# --- parsing ------------------------------------------------------------------

TOKEN = re.compile(r'\s+|//[^\n]*|/\*.*?\*/|"(?:[^"\\]|\\.)*"|[A-Za-z_][A-Za-z0-9_.]*|-?[0-9][0-9.eE+\-xX]*|[{}=;\[\],<>()]',
                   re.S)


def tokenize(text, path):
    tokens, pos, line = [], 0, 1
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise SchemaError(f"{path}:{line}: unexpected character {text[pos]!r}")
        tok = m.group(0)
        if not (tok[0].isspace() or tok.startswith("//") or tok.startswith("/*")):
            tokens.append((tok, line))
        line += tok.count("\n")
        pos = m.end()
    return tokens


class Parser:
    def __init__(self, path):
        self.path = path
        with open(path, encoding="utf-8") as f:
            self.toks = tokenize(f.read(), path)
        self.i = 0

    def error(self, msg):
        line = self.toks[min(self.i, len(self.toks) - 1)][1] if self.toks else 1
        raise SchemaError(f"{self.path}:{line}: {msg}")

    def peek(self):
        return self.toks[self.i][0] if self.i < len(self.toks) else None

    def take(self, expect=None):
        if self.i >= len(self.toks):
            self.error("unexpected end of file")
        tok = self.toks[self.i][0]
        if expect is not None and tok != expect:
            self.error(f"expected {expect!r}, found {tok!r}")
        self.i += 1
        return tok

    def ident(self):
        tok = self.take()
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", tok):
            self.error(f"expected a name, found {tok!r}")
        return tok

    def skip_statement(self):
        while self.take() != ";":
            pass

    def parse(self):
        schema = Schema(self.path)
        while self.peek() is not None:
            tok = self.take()
            if tok == "syntax":
                self.take("=")
                if self.take() != '"proto2"':
                    self.error("only proto2 syntax is supported")
                self.take(";")
            elif tok == "package":
                if self.take() != "proto":
                    self.error("the package must be proto")
                self.take(";")
            elif tok == "import":
                name = self.take()
                if not name.startswith('"'):
                    self.error("expected a quoted file name")
                schema.imports.append(name[1:-1])
                self.take(";")
            elif tok == "option":
                self.skip_statement()
            elif tok == "enum":
                schema.enums.append(self.enum(None))
            elif tok == "message":
                schema.messages.append(self.message(None))
            elif tok == ";":
                pass
            else:
                self.error(f"unexpected {tok!r}")
        return schema

    def enum(self, parent):
        e = Enum(self.ident(), parent, [])
        self.take("{")
        while self.peek() != "}":
            if self.peek() == "option":
                self.take()
                self.skip_statement()
                continue
            name = self.ident()
            self.take("=")
            value = self.take()
            try:
                value = int(value, 0)
            except ValueError:
                self.error(f"enum value {value!r} is not an integer")
            if self.peek() == "[":
                while self.take() != "]":
                    pass
            self.take(";")
            e.members.append((name, value))
        self.take("}")
        if not e.members:
            self.error(f"enum {e.name} has no members")
        return e

    def message(self, parent):
        m = Message(self.ident(), parent)
        self.take("{")
        while self.peek() != "}":
            tok = self.take()
            if tok == "enum":
                m.enums.append(self.enum(m))
            elif tok == "message":
                m.messages.append(self.message(m))
            elif tok == "option":
                self.skip_statement()
            elif tok == ";":
                pass
            elif tok in ("optional", "required", "repeated"):
                line = self.toks[self.i - 1][1]
                type_name = self.take()
                name = self.ident()
                self.take("=")
                num = self.take()
                if not num.isdigit():
                    self.error(f"field number {num!r} is not a number")
                default = None
                if self.peek() == "[":
                    self.take()
                    while True:
                        opt = self.ident()
                        self.take("=")
                        val = self.take()
                        if opt == "default":
                            default = val
                        if self.peek() == ",":
                            self.take()
                            continue
                        break
                    self.take("]")
                self.take(";")
                m.fields.append(Field(tok, type_name, name, int(num), default, line))
            else:
                self.error(f"unexpected {tok!r} in message {m.name}")
        self.take("}")
        return m


# --- checking and type resolution ------------------------------------------------

def all_messages(msgs):
    for m in msgs:
        yield m
        yield from all_messages(m.messages)


def resolve(schemas):
    # Every name, as proto full names without the package: "A", "A.B".
    types = {}

    def add(name, obj, path):
        if name in types:
            raise SchemaError(f"{path}: {name} is declared twice")
        types[name] = obj

    def walk(m, prefix, path):
        name = prefix + m.name
        add(name, m, path)
        for e in m.enums:
            add(name + "." + e.name, e, path)
        for n in m.messages:
            walk(n, name + ".", path)

    for s in schemas:
        for e in s.enums:
            add(e.name, e, s.path)
        for m in s.messages:
            walk(m, "", s.path)

    def scope_of(m):
        parts = []
        while m:
            parts.insert(0, m.name)
            m = m.parent
        return parts

    for s in schemas:
        for m in all_messages(s.messages):
            check_message(s, m)
            for f in m.fields:
                if f.type_name in SCALAR_KINDS:
                    f.kind = f.type_name
                else:
                    scope, found = scope_of(m), None
                    name = f.type_name[len("proto."):] if f.type_name.startswith("proto.") else f.type_name
                    while found is None:
                        found = types.get(".".join(scope + [name]))
                        if not scope:
                            break
                        scope = scope[:-1]
                    if found is None:
                        raise SchemaError(f"{s.path}:{f.line}: unknown type {f.type_name}")
                    f.target = found
                    f.kind = "enum" if isinstance(found, Enum) else "message"
                check_field(s, m, f)


def check_message(s, m):
    seen_names, seen_numbers = set(), set()
    for f in m.fields:
        if f.name in seen_names or f.number in seen_numbers:
            raise SchemaError(f"{s.path}:{f.line}: field {f.name} = {f.number} repeats a name or number")
        seen_names.add(f.name)
        seen_numbers.add(f.number)
        if f.name in CPP_KEYWORDS or f.name in RESERVED:
            raise SchemaError(f"{s.path}:{f.line}: field name {f.name} cannot be used in C++")
        if not 1 <= f.number <= 64:
            raise SchemaError(f"{s.path}:{f.line}: field numbers run from 1 to 64")


def check_field(s, m, f):
    where = f"{s.path}:{f.line}: {m.name}.{f.name}"
    if f.kind == "message" and f.label != "repeated":
        raise SchemaError(f"{where}: message fields must be repeated")
    if f.kind != "message" and f.label == "repeated":
        raise SchemaError(f"{where}: repeated fields must hold messages")
    if f.default is not None and f.kind == "message":
        raise SchemaError(f"{where}: a list has no default")
    if f.kind == "enum" and f.default is not None and f.default not in [n for n, _ in f.target.members]:
        raise SchemaError(f"{where}: default {f.default} is no member of {f.target.name}")


def eval_string(tok):
    if not tok.startswith('"'):
        raise SchemaError(f"string default {tok} must be quoted")
    return bytes(tok[1:-1], "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def read_schemas(paths):
    """Parsed, checked and resolved schemas, in the order of `paths`."""
    schemas = [Parser(p).parse() for p in paths]
    known = {os.path.basename(p) for p in paths}
    for s in schemas:
        for imp in s.imports:
            if os.path.basename(imp) not in known:
                raise SchemaError(f"{s.path}: import {imp} is not among the schema files")
    resolve(schemas)
    return schemas
