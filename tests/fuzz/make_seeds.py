#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/.

Run it again after changing it, and commit what it writes. It only
(over)writes its own seeds: the inputs kept from findings stay. Each seed is a
meaningful input: a valid reply of every lock command, the installed
settings files, templates and exchange files, valid frames, valid and
nearly valid record times. libFuzzer grows the corpus from these.
"""

import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
DATA = HERE.parent.parent / "data"
CORPUS = HERE / "corpus"


def xor(data):
    x = 0
    for b in data:
        x ^= b
    return x


def header(code, status, b3=0, b4=0, machine=1):
    r = [0xF6, machine, (code + 0x40) & 0xFF, b3, b4, status, 0, 0xF6]
    r[6] = xor(r[1:6])
    return r


def with_data(code, status, size, data):
    r = header(code, status) + [0] * (size - 8)
    r[8] = 0xF6
    r[9:9 + len(data)] = data
    r[size - 2] = xor(r[9:size - 2])
    r[size - 1] = 0xF6
    return r


def frame(code, params, marker=0xF6, machine=1):
    f = [marker, machine, code] + list(params) + [0, marker]
    f[6] = xor(f[1:6])
    return f


def frame_with_data(code, data, machine=1):
    n = len(data)
    return frame(code, [n >> 8, n & 0xFF, 0], machine=machine) + [0xF6] + list(data) + [xor(data), 0xF6]


def write(target, name, content):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(content, str):
        content = content.encode("utf-8")
    (folder / name).write_bytes(bytes(content))


# --- fuzz_devlink_replies: [command][machine id][a][b][c], then the reads,
# each a 16-bit length and its bytes.

COMMANDS = ["open", "end", "read_record", "delete_record", "read_user_info", "delete_reg",
            "clear_reg", "read_reg_password", "read_reg_finger", "reg_finger", "set_date_time",
            "read_date_time", "set_period", "read_period"]


def devlink(name, command, args, *reads):
    out = [COMMANDS.index(command), 1] + list(args)
    for r in reads:
        out += [len(r) >> 8, len(r) & 0xFF] + list(r)
    write("fuzz_devlink_replies", name, out)


def record_slot(number, user, open_type, time):
    return [number >> 16 & 0xFF, number >> 8 & 0xFF, number & 0xFF, user >> 8, user & 0xFF, open_type] + time


def records_reply(slots, status=0):
    data = []
    for s in slots:
        data += s
    return with_data(0x83, status, 311, data)


def users_reply(entries):
    data = [0] * 200
    for at, (user, limit, kind) in entries.items():
        data[4 * at:4 * at + 4] = [user >> 8, user & 0xFF, limit, kind]
    return with_data(0x88, 0, 211, data)


def devlink_seeds():
    wake = header(0x80, 0) + [0] * 14
    devlink("open_answered", "open", [0, 0, 1], wake)
    devlink("open_answered_third", "open", [0, 0, 1], [], [0] * 22, wake)
    devlink("open_silent", "open", [0, 0, 1])
    devlink("open_port_fails", "open", [0, 0, 0], [0] * 21 + [1])
    devlink("end_command", "end", [0, 0, 0], wake)

    three = [record_slot(100000, 12, 1, [9, 5, 1, 14, 30, 0]),
             record_slot(100001, 300, 2, [9, 5, 1, 0, 0, 0]),       # midnight: the date alone
             record_slot(100002, 7, 3, [24, 13, 0, 25, 61, 61])]    # no valid time
    devlink("read_record_three", "read_record", [0x01, 0x86, 0xA0], records_reply(three))
    full = [record_slot(n, n % 500 + 1, n % 4, [n % 30, n % 12 + 1, n % 28 + 1, n % 24, n % 60, 59])
            for n in range(1, 26)]
    devlink("read_record_full_block", "read_record", [0, 0, 1], records_reply(full))
    devlink("read_record_first_slot_empty", "read_record", [0, 0, 1], records_reply([]))
    devlink("read_record_number_zero", "read_record", [0, 0, 0],
            records_reply([record_slot(0, 5, 1, [9, 5, 1, 14, 30, 0])]))
    devlink("read_record_no_record", "read_record", [0, 0, 26], header(0x83, 11))
    devlink("read_record_silent_once", "read_record", [0, 0, 1], [], records_reply(three))
    devlink("read_record_cut_short", "read_record", [0, 0, 1], records_reply(full)[:100])
    devlink("read_record_other_reply", "read_record", [0, 0, 1], header(0x88, 0))
    devlink("delete_record", "delete_record", [0, 0, 0], header(0x84, 0, 0, 5))
    devlink("delete_record_silent", "delete_record", [0, 0, 0])

    devlink("read_user_info_gaps", "read_user_info", [0, 0, 0],
            users_reply({0: (1, 0, 1), 1: (2, 1, 2), 5: (300, 0, 3)}))
    devlink("read_user_info_full", "read_user_info", [0, 50, 0],
            users_reply({k: (50 + k, k % 2, k % 4) for k in range(50)}))
    devlink("read_user_info_no_record", "read_user_info", [0, 50, 0], header(0x88, 11))
    devlink("delete_reg", "delete_reg", [0x01, 0x2C, 1], header(0x82, 0))
    devlink("delete_reg_id_not_used", "delete_reg", [0x01, 0x2C, 1], header(0x82, 10))
    devlink("clear_reg", "clear_reg", [0, 0, 0], header(0x8C, 0))

    password = [0] * 12
    password[3:9] = [0x12, 0x34, 0x00, 0x01, 0xE2, 0x40]   # 123456 in bytes 14 to 17
    password[9] = 0x5A                                       # byte 18
    devlink("read_reg_password", "read_reg_password", [0x01, 0x2C, 0], with_data(0x81, 0, 21, password))
    devlink("read_reg_password_no_user", "read_reg_password", [0, 9, 0], header(0x81, 5))
    finger = [0, 0, 0] + [(i * 7) & 0xFF for i in range(338)]
    devlink("read_reg_finger", "read_reg_finger", [0, 9, 1], with_data(0x81, 0, 352, finger))

    devlink("reg_finger", "reg_finger", [0, 9, 250], header(0x89, 0), header(0x8A, 0), header(0x8B, 0))
    devlink("reg_finger_occupied", "reg_finger", [0, 9, 1], header(0x89, 0), header(0x8A, 0),
            header(0x8B, 6))

    devlink("set_date_time", "set_date_time", [0x40, 0, 0], header(0x93, 0))
    devlink("read_date_time", "read_date_time", [0, 0, 0],
            with_data(0x87, 0, 18, [5, 9, 5, 1, 14, 30, 0]))
    devlink("read_date_time_month_zero", "read_date_time", [0, 0, 0],
            with_data(0x87, 0, 18, [1, 24, 0, 0, 23, 59, 59]))
    devlink("set_period", "set_period", [0x01, 0x2C, 3], header(0x95, 0))
    devlink("set_period_invalid", "set_period", [0, 0, 3], header(0x95, 9))
    periods = [8, 0, 0, 12, 0, 0, 13, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0]
    devlink("read_period", "read_period", [0x01, 0x2C, 0], with_data(0xA5, 0, 31, [0x01, 0x2C] + periods))
    devlink("read_period_refused", "read_period", [0x01, 0x2C, 0], header(0xA5, 5))


# --- fuzz_locksim_frames: [how to cut], then the bytes on the line.

def frames_seeds():
    wake = frame(0x80, [0, 0, 0])
    end = frame(0x80, [0, 0, 1])
    clock = frame_with_data(0x93, [5, 9, 5, 1, 14, 30, 0])
    period = frame_with_data(0x95, [0x01, 0x2C] + [8, 0, 0, 12, 0, 0] * 3)
    enrol = frame(0x89, [0, 9, 10], 0xF5) + frame(0x8A, [0, 0, 0], 0xF5) + frame(0x8B, [0, 0, 0], 0xF5)
    write("fuzz_locksim_frames", "wake_up", [0] + wake)
    write("fuzz_locksim_frames", "download", [3] + wake + frame(0x83, [0x01, 0x86, 0xA0]) + end)
    write("fuzz_locksim_frames", "set_clock_in_pieces", [7] + clock)
    write("fuzz_locksim_frames", "set_period_bytewise", [1] + period)
    write("fuzz_locksim_frames", "enrolment", [5] + enrol)
    write("fuzz_locksim_frames", "noise_then_frame", [0] + [0xF6, 0x00, 0xF6, 0xF6, 0x12] + wake)
    write("fuzz_locksim_frames", "bad_check_then_frame", [2] + wake[:6] + [0] + wake[7:] + frame(0x88, [0, 50, 0]))
    write("fuzz_locksim_frames", "clock_cut_after_header", [8] + clock[:8] + clock[8:])
    write("fuzz_locksim_frames", "other_machine", [0] + frame(0x87, [0, 0, 0], machine=2))


# --- fuzz_rectime: the text.

def rectime_seeds():
    for name, text in [("afternoon", "2009-05-01 14:30:00"), ("midnight_date_alone", "2009-05-01"),
                       ("midnight_written_out", "2009-05-01 00:00:00"), ("leap_day", "2000-02-29"),
                       ("no_leap_day", "2100-02-29"), ("hour_24", "2009-05-01 24:00:00"),
                       ("short_fields", "2009-5-1"), ("last", "9999-12-31 23:59:59"),
                       ("first", "0001-01-01"), ("year_zero", "0000-01-01"),
                       ("milliseconds", "2009-05-01 14:30:00.000"), ("blank_after", "2009-05-01 ")]:
        write("fuzz_rectime", name, text)


# --- fuzz_ini_file: the file, then 7 bytes read from the end: the value's
# seed (4), which key (2), which kind of write (1).

def ini(name, text, operations=(0, 1, 2, 3)):
    for op in operations:
        tail = [0x5C, 0x11, 0x03, 0x09, 0x00, 0x02 + op, op]
        write("fuzz_ini_file", f"{name}_{op}", text.encode("utf-8") + bytes(tail))


def ini_seeds():
    for path in sorted(DATA.glob("*.ini")):
        ini(path.stem.lower(), path.read_text(encoding="utf-8"))
    ini("crlf", "[Sys]\r\nport=1\r\nbaud=19200\r\n\r\n[db]\r\ndbpath=\r\n")
    ini("bom_and_comments", "\ufeff; settings\n[Sys]\n# old\nport = 2 \nlock=\"5\"\n\n[Language]\nchoice=1")
    ini("repeated_section", "[a]\nk=1\n[b]\nk=2\n[A]\nk=3\nj=4\n")
    ini("key_before_section", "k=0\n[s]\n  k  =  1  \n=nokey\n[s\nopen=1\n")
    ini("integers", "[n]\na=+12\nb=-7\nc= 12 \nd=12x\ne=99999999999999999999\nf=+-5\ng=\n")


def copy(target, source, name=None):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(source, folder / (name or source.name))


def template_seeds():
    for lang in ("chs", "eng"):
        for path in sorted((DATA / lang).glob("*.fr3")):
            copy("fuzz_report_template", path, f"{lang}_{path.name}")
    write("fuzz_report_template", "minimal", "<report/>")
    write("fuzz_report_template", "page_only",
          '<report><page paper="Letter" orientation="landscape" left="0" top="0" right="0" bottom="0"/></report>')
    write("fuzz_report_template", "expressions",
          '<report size="8"><band type="masterData" height="5" dataset="frxDBDataset1">'
          '<text width="20" height="5" frame="left,top">[frxDBDataset1."opTime"] [Page]/[TotalPages] [x] [</text>'
          '</band><band type="summary" height="6"><text width="9.5" height="6" valign="bottom">[Count] [Date]</text>'
          '</band></report>')


def exchange_seeds():
    for path in sorted((DATA / "xml").glob("*.xml")):
        copy("fuzz_exchange_file", path)
    children = "".join(f'<{n} value="{v}"/>' for n, v in
                       zip(["recordno", "userid", "rectime", "backupno"] * 25,
                           ["1", "12", "2009-05-01 14:30:00", "1"] + [""] * 96))
    write("fuzz_exchange_file", "x5_after_write", f'<?xml version="1.0" encoding="UTF-8"?>\n<records>{children}</records>')
    write("fuzz_exchange_file", "x12_edited_by_hand",
          '<?xml version="1.0"?>\n<!-- users -->\n<users>\n  <userid value="1"/>\n  <!-- gone -->\n'
          '  <limited/>\n  <backupno value="&amp;2"/>\n</users>\n')
    write("fuzz_exchange_file", "no_document_element", '<?xml version="1.0"?>\n<!-- nothing -->\n')
    write("fuzz_exchange_file", "truncated", '<?xml version="1.0"?>\n<users><userid value="1"/>')


def main():
    devlink_seeds()
    frames_seeds()
    rectime_seeds()
    ini_seeds()
    template_seeds()
    exchange_seeds()


if __name__ == "__main__":
    main()
