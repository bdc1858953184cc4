"""Writes the C++ message classes for schemas read by msggen_parse.

For schema/<stem>.proto: <out>/proto/<stem>.msg.h and .msg.cpp, plus
<out>/proto/messages.h including every header. Classes live in namespace proto
and derive from ProtoMessage (src/data/codec/proto_message.h); presence bits:
field n < 33 on bit n-1 of has_flag_0, others on bit n-33 of has_flag_1.
"""
import os

from msggen_parse import SCALAR_KINDS, Message, SchemaError, all_messages, eval_string

SCALARS = {
    # kind: (C++ type, wire type, default, reader, writer, size)
    "int32": ("int32_t", 0, "0", "ReadInt", "WriteInt", "WriteIntSize"),
    "uint32": ("uint32_t", 0, "0u", "ReadUInt", "WriteUInt", "WriteUIntSize"),
    "int64": ("int64_t", 0, "0", "ReadLong", "WriteLong", "WriteLongSize"),
    "bool": ("bool", 0, "false", None, None, None),
    "float": ("float", 5, "0.0f", "ReadFloat", "WriteFloat", None),
    "string": ("ProtoString", 2, "", None, None, None),
}
assert tuple(SCALARS) == SCALAR_KINDS

# --- emitting -------------------------------------------------------------------

def tag_of(f):
    wire = 2 if f.kind in ("string", "message") else 5 if f.kind == "float" else 0
    return (f.number << 3) | wire


def cpp_type(f):
    if f.kind == "enum":
        return f.target.cpp()
    return SCALARS[f.kind][0]


def cpp_string(text):
    out = []
    for b in text.encode("utf-8"):
        c = chr(b)
        if c == '"' or c == "\\":
            out.append("\\" + c)
        elif 32 <= b < 127:
            out.append(c)
        else:
            out.append(f'\\{b:03o}')
    return '"' + "".join(out) + '"'


def default_of(f):
    if f.kind == "enum":
        member = f.default if f.default is not None else f.target.members[0][0]
        return f.target.cpp() + "::" + member
    if f.kind == "string":
        if f.default is None:
            return None
        return cpp_string(eval_string(f.default))
    if f.default is None:
        return SCALARS[f.kind][2]
    d = f.default
    if f.kind == "bool":
        if d not in ("true", "false"):
            raise SchemaError(f"{f.name}: bool default must be true or false")
        return d
    if f.kind == "float":
        return repr(float(d)) + "f"
    v = int(d, 0)
    if f.kind == "int64":
        return f"INT64_C({v})"
    if f.kind == "uint32":
        return f"{v}u"
    return f"INT32_C({v})" if v >= 0 else f"(INT32_C({v + 1}) - 1)"


def holds_text(m, seen=None):
    """Whether m or any element class below it has a text field."""
    seen = set() if seen is None else seen
    if id(m) in seen:
        return False
    seen.add(id(m))
    return any(f.kind == "string" or (f.kind == "message" and holds_text(f.target, seen)) for f in m.fields)


def literal(f):
    """The default of a text field as a borrowed literal, or None."""
    d = default_of(f)
    if d is None:
        return None
    return f"{d}, {len(eval_string(f.default).encode('utf-8'))}"


def bit_of(f):
    return ("has_flag_0_", 1 << (f.number - 1)) if f.number <= 32 else ("has_flag_1_", 1 << (f.number - 33))


class Emitter:
    def __init__(self, schema):
        self.s = schema
        self.h, self.c = [], []

    def enum_decl(self, e, indent):
        out = [f"{indent}enum {e.name} : int32_t {{"]
        for name, value in e.members:
            out.append(f"{indent}  {name} = {value},")
        out.append(f"{indent}}};")
        return out

    def enum_namer(self, e):
        fn = "Name_" + e.cpp().replace("::proto::", "").replace("::", "_")
        lines = [f"[[maybe_unused]] void {fn}(std::string& out, int32_t v) {{", "  switch (v) {"]
        seen = set()
        for name, value in e.members:
            if value in seen:
                continue
            seen.add(value)
            lines.append(f"    case {value}: out += \"{name}\"; return;")
        lines += ["  }", "  out += std::to_string(v);", "}", ""]
        return fn, lines

    def message_decl(self, m, indent):
        h = self.h
        scalars = [f for f in m.fields if f.kind != "message"]
        lists = [f for f in m.fields if f.kind == "message"]
        flag1 = any(f.number > 32 for f in scalars)
        h.append(f"{indent}class {m.name} final : public ::ProtoMessage {{")
        h.append(f"{indent} public:")
        i = indent + "  "
        for e in m.enums:
            h.extend(self.enum_decl(e, i))
        for n in m.messages:
            h.append(f"{i}class {n.name};")
        for n in m.messages:
            self.message_decl(n, i)
        h.append(f"{i}static constexpr std::string_view kTypeName = \"{m.full_name()}\";")
        h.append("")
        h.append(f"{i}{m.name}() = default;")
        h.append("")
        h.append(f"{i}bool Parse(std::span<const uint8_t> buf, int32_t index, int32_t msg_size) override;")
        h.append(f"{i}// Parse without the Clear, for a fresh or cleared message; depth: how")
        h.append(f"{i}// many more messages and groups may nest inside; texts: where decoded")
        h.append(f"{i}// texts go (null when no class below holds any).")
        h.append(f"{i}bool ParseFields(std::span<const uint8_t> buf, int32_t index, int32_t msg_size, int depth,")
        h.append(f"{i}                 TextArena* texts);")
        h.append(f"{i}bool Serialize(std::span<uint8_t> buf, int32_t index) const override;")
        h.append(f"{i}int32_t ByteSize() const override;")
        h.append(f"{i}void Clear() override;")
        h.append(f"{i}bool IsInitialized() const override;")
        h.append(f"{i}void Print() const override;")
        h.append(f"{i}std::string_view TypeName() const override {{ return kTypeName; }}")
        h.append(f"{i}void PrintTo(std::string& out) const;")
        h.append("")
        h.append(f"{i}int32_t cached_byte_size() const {{ return cached_byte_size_; }}")
        if scalars:
            h.append(f"{i}uint32_t has_flag_0() const {{ return has_flag_0_; }}")
        if flag1:
            h.append(f"{i}uint32_t has_flag_1() const {{ return has_flag_1_; }}")
        for f in m.fields:
            h.append("")
            if f.kind == "message":
                t = f.target.cpp()
                n = f.name
                h.append(f"{i}int32_t {n}_size() const {{ return static_cast<int32_t>({n}_.size()); }}")
                h.append(f"{i}const std::shared_ptr<{t}>& {n}(int32_t i) const {{")
                h.append(f"{i}  if (i < 0 || static_cast<size_t>(i) >= {n}_.size()) ThrowIndex(i, {n}_.size());")
                h.append(f"{i}  return {n}_[static_cast<size_t>(i)];")
                h.append(f"{i}}}")
                h.append(f"{i}const std::vector<std::shared_ptr<{t}>>& {n}_list() const {{ return {n}_; }}")
                h.append(f"{i}void add_{n}(std::shared_ptr<{t}> e) {{")
                h.append(f"{i}  if (!e) ThrowNullElement();")
                h.append(f"{i}  {n}_.push_back(std::move(e));")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
                h.append(f"{i}// Appends a new empty element and returns it.")
                h.append(f"{i}std::shared_ptr<{t}> add_{n}();")
                h.append(f"{i}void clear_{n}() {{")
                h.append(f"{i}  {n}_.clear();")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
                continue
            word, bit = bit_of(f)
            n, t = f.name, cpp_type(f)
            mask = f"0x{bit:08X}u"
            if f.kind == "string":
                lit = literal(f)
                reset = f"{n}_.borrow({lit});" if lit else f"{n}_.clear();"
                h.append(f"{i}const ProtoString& {n}() const {{ return {n}_; }}")
                h.append(f"{i}void set_{n}(std::string_view v) {{")
                h.append(f"{i}  {n}_.assign(v);")
                h.append(f"{i}  {word} |= {mask};")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
                h.append(f"{i}// A null pointer is no text: the field is then absent.")
                h.append(f"{i}void set_{n}(const char* v) {{")
                h.append(f"{i}  if (v) {{")
                h.append(f"{i}    {n}_.assign(v);")
                h.append(f"{i}    {word} |= {mask};")
                h.append(f"{i}  }} else {{")
                h.append(f"{i}    {n}_.clear();")
                h.append(f"{i}    {word} &= ~{mask};")
                h.append(f"{i}  }}")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
                h.append(f"{i}void set_{n}(std::nullptr_t) {{ set_{n}(static_cast<const char*>(nullptr)); }}")
                h.append(f"{i}bool has_{n}() const {{ return ({word} & {mask}) != 0; }}")
                h.append(f"{i}void clear_{n}() {{")
                h.append(f"{i}  {reset}")
                h.append(f"{i}  {word} &= ~{mask};")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
            else:
                h.append(f"{i}{t} {n}() const {{ return {n}_; }}")
                h.append(f"{i}void set_{n}({t} v) {{")
                h.append(f"{i}  {n}_ = v;")
                h.append(f"{i}  {word} |= {mask};")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
                h.append(f"{i}bool has_{n}() const {{ return ({word} & {mask}) != 0; }}")
                h.append(f"{i}void clear_{n}() {{")
                h.append(f"{i}  {n}_ = {default_of(f)};")
                h.append(f"{i}  {word} &= ~{mask};")
                h.append(f"{i}  cached_byte_size_ = 0;")
                h.append(f"{i}}}")
        h.append("")
        h.append(f"{indent} private:")
        h.append(f"{i}mutable int32_t cached_byte_size_ = 0;")
        if scalars:
            h.append(f"{i}uint32_t has_flag_0_ = 0;")
        if flag1:
            h.append(f"{i}uint32_t has_flag_1_ = 0;")
        if any(f.kind == "string" for f in m.fields):
            h.append(f"{i}// The texts of the last Parse (elements leave it to their list's blocks).")
            h.append(f"{i}TextArenaRef texts_;")
        for f in sorted(m.fields, key=lambda f: f.number):
            if f.kind == "message":
                h.append(f"{i}std::vector<std::shared_ptr<{f.target.cpp()}>> {f.name}_;")
            elif f.kind == "string":
                lit = literal(f)
                h.append(f"{i}ProtoString {f.name}_ = ProtoString::Borrowed({lit});" if lit else f"{i}ProtoString {f.name}_;")
            else:
                h.append(f"{i}{cpp_type(f)} {f.name}_ = {default_of(f)};")
        h.append(f"{indent}}};")
        h.append("")

    def message_def(self, m, namers):
        c = self.c
        cls = m.cpp()[2:]  # "proto::A::B"
        fields = sorted(m.fields, key=lambda f: f.number)
        scalars = [f for f in fields if f.kind != "message"]
        lists = [f for f in fields if f.kind == "message"]
        flag1 = any(f.number > 32 for f in scalars)
        own_texts = any(f.kind == "string" for f in fields)
        texts = holds_text(m)

        for f in lists:
            c.append(f"std::shared_ptr<{f.target.cpp()}> {cls}::add_{f.name}() {{")
            c.append(f"  auto e = std::make_shared<{f.target.cpp()}>();")
            c.append(f"  {f.name}_.push_back(e);")
            c.append("  cached_byte_size_ = 0;")
            c.append("  return e;")
            c.append("}")
            c.append("")

        # Clear
        c.append(f"void {cls}::Clear() {{")
        for f in fields:
            if f.kind == "message":
                c.append(f"  {f.name}_.clear();")
            elif f.kind == "string":
                lit = literal(f)
                c.append(f"  {f.name}_.borrow({lit});" if lit else f"  {f.name}_.clear();")
            else:
                c.append(f"  {f.name}_ = {default_of(f)};")
        if own_texts:
            c.append("  texts_.Adopt(nullptr);")
        if scalars:
            c.append("  has_flag_0_ = 0;")
        if flag1:
            c.append("  has_flag_1_ = 0;")
        c.append("  cached_byte_size_ = 0;")
        c.append("}")
        c.append("")

        # IsInitialized
        req0 = sum(bit_of(f)[1] for f in scalars if f.label == "required" and f.number <= 32)
        req1 = sum(bit_of(f)[1] for f in scalars if f.label == "required" and f.number > 32)
        c.append(f"bool {cls}::IsInitialized() const {{")
        conds = []
        if req0:
            conds.append(f"(has_flag_0_ & 0x{req0:08X}u) == 0x{req0:08X}u")
        if req1:
            conds.append(f"(has_flag_1_ & 0x{req1:08X}u) == 0x{req1:08X}u")
        c.append(f"  return {' && '.join(conds) if conds else 'true'};")
        c.append("}")
        c.append("")

        # ByteSize. A list owner always adds up its elements again, so that a
        # change inside an element can never leave it with a stale size.
        c.append(f"int32_t {cls}::ByteSize() const {{")
        if not lists:
            c.append("  if (cached_byte_size_ != 0) return cached_byte_size_;")
        c.append("  int64_t n = 0;")
        for f in fields:
            tag = tag_of(f)
            tsize = f"{len(varint_bytes(tag))}"
            if f.kind == "message":
                c.append(f"  for (const auto& e : {f.name}_) {{")
                c.append("    const int32_t s = e->ByteSize();")
                c.append(f"    n += {tsize} + WriteIntSize(s) + s;")
                c.append("  }")
                continue
            word, bit = bit_of(f)
            cond = f"if ({word} & 0x{bit:08X}u)"
            v = f"{f.name}_"
            if f.kind == "string":
                c.append(f"  {cond} {{")
                c.append(f"    const int32_t s = WriteStringSize({v});")
                c.append(f"    n += {tsize} + WriteIntSize(s) + s;")
                c.append("  }")
            elif f.kind == "float":
                c.append(f"  {cond} n += {tsize} + 4;")
            elif f.kind == "bool":
                c.append(f"  {cond} n += {tsize} + 1;")
            elif f.kind == "enum":
                c.append(f"  {cond} n += {tsize} + WriteIntSize(static_cast<int32_t>({v}));")
            else:
                c.append(f"  {cond} n += {tsize} + {SCALARS[f.kind][5]}({v});")
        c.append("  const int32_t size = n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);")
        c.append("  cached_byte_size_ = size;")
        c.append("  return size;")
        c.append("}")
        c.append("")

        # Serialize
        c.append(f"bool {cls}::Serialize(std::span<uint8_t> buf, int32_t index) const {{")
        c.append("  const int32_t size = ByteSize();")
        c.append("  if (index < 0) Varint::ThrowOutOfRange(index, buf.size());")
        c.append("  if (static_cast<int64_t>(buf.size()) - index < size) {")
        c.append("    SerializeTooSmall();")
        c.append("    return false;")
        c.append("  }")
        if fields:
            c.append("  int32_t pos = index;")
        for f in fields:
            tag = tag_of(f)
            if f.kind == "message":
                c.append(f"  for (const auto& e : {f.name}_) {{")
                c.append(f"    pos += WriteInt(buf, pos, {tag});")
                c.append("    const int32_t s = e->ByteSize();")
                c.append("    pos += WriteInt(buf, pos, s);")
                c.append("    e->Serialize(buf, pos);")
                c.append("    pos += s;")
                c.append("  }")
                continue
            word, bit = bit_of(f)
            v = f"{f.name}_"
            c.append(f"  if ({word} & 0x{bit:08X}u) {{")
            c.append(f"    pos += WriteInt(buf, pos, {tag});")
            if f.kind == "string":
                c.append(f"    pos += WriteString(buf, static_cast<int32_t>(buf.size()) - pos, pos, {v});")
            elif f.kind == "bool":
                c.append(f"    pos += WriteInt(buf, pos, {v} ? 1 : 0);")
            elif f.kind == "enum":
                c.append(f"    pos += WriteInt(buf, pos, static_cast<int32_t>({v}));")
            else:
                c.append(f"    pos += {SCALARS[f.kind][4]}(buf, pos, {v});")
            c.append("  }")
        c.append("  return true;")
        c.append("}")
        c.append("")

        # Parse: Clear, then the fields. List owners parse each new element
        # with ParseFields directly: it is fresh, so there is nothing to clear.
        c.append(f"bool {cls}::Parse(std::span<const uint8_t> buf, int32_t index, int32_t msg_size) {{")
        c.append("  Clear();")
        if not texts:
            c.append("  return ParseFields(buf, index, msg_size, WireReader::kMaxDepth, nullptr);")
        else:
            # One arena for every text of the parse; the root and each block
            # of elements hold a reference.
            c.append("  if (msg_size <= 0) return ParseFields(buf, index, msg_size, WireReader::kMaxDepth, nullptr);")
            if own_texts:
                c.append("  texts_.Adopt(TextArena::Make(static_cast<size_t>(msg_size)));")
                c.append("  return ParseFields(buf, index, msg_size, WireReader::kMaxDepth, texts_.get());")
            else:
                c.append("  const TextArenaRef texts(TextArena::Make(static_cast<size_t>(msg_size)));")
                c.append("  return ParseFields(buf, index, msg_size, WireReader::kMaxDepth, texts.get());")
        c.append("}")
        c.append("")
        c.append(f"bool {cls}::ParseFields(std::span<const uint8_t> buf, int32_t index, int32_t msg_size, int depth,")
        c.append(f"{' ' * len('bool ' + cls + '::ParseFields(')}TextArena* {'texts' if texts else '/*texts*/'}) {{")
        c.append("  if (depth < 0) return false;")
        c.append("  WireReader r(buf, index, msg_size);")
        for f in lists:
            c.append(f"  ElementBlocks<{f.target.cpp()}> {f.name}_blocks({'texts' if holds_text(f.target) else 'nullptr'});")
        top = max((f.number for f in lists), default=0)
        if lists and top < 64:
            # Only where the bytes stay in cache: on a large message the
            # look ahead costs a cache miss per element, more than it saves.
            c.append("  if (msg_size <= (1 << 19)) {")
            c.append(f"    int32_t counts[{top + 1}] = {{}};")
            c.append("    r.CountLengthFields(counts);")
            for f in lists:
                c.append(f"    {f.name}_blocks.Expect({f.name}_, static_cast<size_t>(counts[{f.number}]));")
            c.append("  }")
        c.append("  while (r.More()) {")
        c.append("    const uint32_t tag = r.Tag();")
        c.append("    switch (tag) {")
        # Fields arrive in number order: after each one, a look for the tag
        # of the next (for a list, another element) jumps straight there,
        # which a branch predictor follows far better than the switch.
        follows = [f if f.kind == "message" else (fields[k + 1] if k + 1 < len(fields) else None)
                   for k, f in enumerate(fields)]
        targets = {id(t) for t in follows if t is not None}
        for k, f in enumerate(fields):
            tag = tag_of(f)
            v = f"{f.name}_"
            follow = follows[k]
            then = (f"        if (r.Expect({tag_of(follow)})) goto field_{follow.number};"
                    if follow is not None else None)
            c.append(f"      case {tag}:")
            c.append(f"      field_{f.number}: {{" if id(f) in targets else "      {")
            if f.kind == "message":
                c.append("        int32_t len;")
                c.append("        if (!r.Length(len)) return false;")
                c.append(f"        auto& e = {f.name}_blocks.Add({v});")
                c.append(f"        if (len > 0 && !e.ParseFields(buf, r.Offset(), len, depth - 1, {'texts' if holds_text(f.target) else 'nullptr'})) return false;")
                c.append("        r.Pass(len);")
                c.append(then)
                c.append("        break;")
                c.append("      }")
                continue
            word, bit = bit_of(f)
            mask = f"0x{bit:08X}u"
            if f.kind == "string":
                c.append(f"        if (!r.String({v}, texts)) {{")
                c.append(f"          {word} &= ~{mask};")
                c.append("          return false;")
                c.append("        }")
            elif f.kind == "enum":
                c.append("        int32_t v;")
                c.append("        if (!r.Int32(v)) return false;")
                c.append(f"        {v} = static_cast<{f.target.cpp()}>(v);")
            else:
                reader = {"int32": "Int32", "uint32": "UInt32", "int64": "Int64", "bool": "Bool",
                          "float": "Float"}[f.kind]
                c.append(f"        if (!r.{reader}({v})) return false;")
            c.append(f"        {word} |= {mask};")
            if then:
                c.append(then)
            c.append("        break;")
            c.append("      }")
        c.append("      default:")
        c.append("        if (!r.SkipField(tag, depth)) return false;")
        c.append("        break;")
        c.append("    }")
        c.append("  }")
        c.append("  cached_byte_size_ = 0;")
        c.append("  if (!IsInitialized()) {")
        c.append("    MissRequired(kTypeName);")
        c.append("    return false;")
        c.append("  }")
        c.append("  return true;")
        c.append("}")
        c.append("")

        # Print
        c.append(f"void {cls}::PrintTo(std::string& {'out' if fields else '/*out*/'}) const {{")
        for f in fields:
            c.append(f"  out += \"{f.name}: \";")
            if f.kind == "message":
                c.append(f"  for (const auto& e : {f.name}_) e->PrintTo(out);")
                c.append("  out += '\\n';")
                continue
            word, bit = bit_of(f)
            c.append(f"  if ({word} & 0x{bit:08X}u) {{")
            if f.kind == "enum":
                c.append(f"    {namers[id(f.target)]}(out, static_cast<int32_t>({f.name}_));")
            else:
                c.append(f"    AppendValue(out, {f.name}_);")
            c.append("    out += '\\n';")
            c.append("  }")
        c.append("}")
        c.append("")
        c.append(f"void {cls}::Print() const {{")
        c.append("  std::string out;")
        c.append("  PrintTo(out);")
        c.append("  PrintText(out);")
        c.append("}")
        c.append("")
        for n in m.messages:
            self.message_def(n, namers)

    def emit(self):
        s = self.s
        guard = [
            "// Generated from schema/" + os.path.basename(s.path) + " by tools/msggen.py. Do not edit.",
            "#pragma once",
            "#include <cstdint>",
            "#include <memory>",
            "#include <span>",
            "#include <string>",
            "#include <string_view>",
            "#include <vector>",
            "",
            '#include "data/codec/proto_message.h"',
        ]
        self.h.extend(guard)
        for imp in s.imports:
            self.h.append(f'#include "proto/{os.path.splitext(os.path.basename(imp))[0]}.msg.h"')
        self.h.append("")
        self.h.append("namespace proto {")
        self.h.append("")
        for e in s.enums:
            self.h.extend(self.enum_decl(e, ""))
            self.h.append("")
        for m in s.messages:
            self.h.append(f"class {m.name};")
        self.h.append("")
        for m in definition_order(s):
            self.message_decl(m, "")
        self.h.append("}  // namespace proto")
        self.h.append("")

        c = self.c
        c.append("// Generated from schema/" + os.path.basename(s.path) + " by tools/msggen.py. Do not edit.")
        c.append(f'#include "proto/{s.stem}.msg.h"')
        c.append("")
        c.append("#include <cstdint>")
        c.append("")
        # Every enum a field of this file names gets a printer here.
        enums, order = {}, []
        for m in all_messages(s.messages):
            for f in m.fields:
                if f.kind == "enum" and id(f.target) not in enums:
                    enums[id(f.target)] = f.target
                    order.append(f.target)
        namers = {}
        if order:
            c.append("namespace {")
            c.append("")
            for e in order:
                fn, lines = self.enum_namer(e)
                namers[id(e)] = fn
                c.extend(lines)
            c.append("}  // namespace")
            c.append("")
        for m in s.messages:
            self.message_def(m, namers)
        return "\n".join(self.h), "\n".join(c)


def top_level(obj):
    p = obj if isinstance(obj, Message) else obj.parent
    if p is None:
        return None
    while p.parent:
        p = p.parent
    return p


def definition_order(s):
    """Top-level messages in declaration order, except that a class whose
    fields name an enum or nested type of another class comes after it
    (lists of plain messages need only the forward declarations)."""
    tops = list(s.messages)
    deps = {id(m): set() for m in tops}
    for m in tops:
        for sub in all_messages([m]):
            for f in sub.fields:
                if f.target is None:
                    continue
                t = top_level(f.target)
                if t is None or t is m or id(t) not in deps:
                    continue
                if f.kind == "enum" or t is not f.target:
                    deps[id(m)].add(id(t))
    done, order = set(), []
    while len(order) < len(tops):
        ready = [m for m in tops if id(m) not in done and deps[id(m)] <= done]
        if not ready:
            raise SchemaError(f"{s.path}: messages name each other's nested types in a cycle")
        order.append(ready[0])
        done.add(id(ready[0]))
    return order


def varint_bytes(v):
    out = []
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return out


def write_if_changed(path, text):
    # Always written, so the build sees the outputs as newer than the schema.
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_all(schemas, out_root):
    """Every file for `schemas` under out_root/proto."""
    out_dir = os.path.join(out_root, "proto")
    os.makedirs(out_dir, exist_ok=True)
    for s in schemas:
        h, c = Emitter(s).emit()
        write_if_changed(os.path.join(out_dir, s.stem + ".msg.h"), h)
        write_if_changed(os.path.join(out_dir, s.stem + ".msg.cpp"), c)
    umbrella = ["// Generated by tools/msggen.py: every message class.", "#pragma once"]
    umbrella += [f'#include "proto/{s.stem}.msg.h"' for s in schemas]
    # X(cls) once per class, nested ones too, for code that walks them all.
    names = [m.cpp() for s in schemas for m in all_messages(s.messages)]
    umbrella += ["", "#define PROTO_FOR_EACH_MESSAGE(X) \\"]
    umbrella += [f"  X({n}) \\" for n in names]
    umbrella += ["  /* end */"]
    write_if_changed(os.path.join(out_dir, "messages.h"), "\n".join(umbrella) + "\n")
