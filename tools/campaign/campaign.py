#!/usr/bin/python3
"""A randomized fault campaign over a site with two simulated locks.

Every step is drawn from the seed: a lock makes new records, a download runs
to its end, is killed at a random moment, meets a lock switched off or a
garbled reply, runs beside a second download, runs out of disk, loses its
server, or a lock is cleared. After every step the site must still hold every
record its locks handed out below their remembered numbers, once each, in a
database that opens and passes its check. scripts/campaign.sh runs it; see
--help.
"""

import argparse
import collections
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

# Two doors, the second on its own port with another machine id.
LOCKS = [{"name": "Door 1", "port": 1, "machine": 1}, {"name": "Door 2", "port": 2, "machine": 2}]
START_RECORDS = 30
# Short waits: the simulated line answers at once, and a step must be quick;
# yet long enough that a busy machine (the lock is a process that must be
# scheduled) is not taken for a lock that fell silent. A paced link reads a
# reply as soon as it is complete, so only --fixed sleeps them whole.
QXDATA_INI = """[info]
s_wokeUp=100
s_readRecord=100
s_deleteRecord=300
s_readDateTime=100
s_setDateTime=100
s_readUserInfo=100
[timing]
paced=1
gap=1
"""

FAULTS = ["gain", "download", "kill", "off", "garble", "twice", "disk-full", "server-restart", "clear"]
WEIGHTS = {"gain": 4, "download": 3, "kill": 3, "off": 2, "garble": 1, "twice": 2, "disk-full": 1,
           "server-restart": 1, "clear": 2}


class CampaignFailure(Exception):
    pass


def parse_records(text):
    """The simulated lock's record log: {number: (user, open type, time)}."""
    records = {}
    for line in text.splitlines()[2:]:
        if line == "end":
            break
        number, user, open_type, day, clock = line.split(" ")
        records[int(number)] = (int(user), int(open_type), day + " " + clock)
    return records


def read_ini(path):
    """Orvo.ini as {section: {key: value}}, with the profile rules: names
    without regard to case. Raises ValueError for a line that is no setting."""
    sections, current = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].lower(), {})
            elif "=" in line and current is not None:
                key, value = line.split("=", 1)
                current[key.strip().lower()] = value
            else:
                raise ValueError("Orvo.ini: not a setting: " + line)
    return sections


class Sim:
    """One orvo-locksim, its state file and the link the site's port maps to."""

    def __init__(self, bin_dir, work, index, lock):
        self.bin_dir, self.index, self.lock = bin_dir, index, lock
        self.state = os.path.join(work, "lock%d.state" % index)
        self.link = os.path.join(work, "tty%d" % index)
        self.log = open(os.path.join(work, "lock%d.log" % index), "ab")
        self.process = None
        self.on = True

    def start(self, faults=()):
        args = [os.path.join(self.bin_dir, "orvo-locksim"), "--state", self.state, "--link", self.link,
                "--records", str(START_RECORDS), "--seed", str(self.index + 1),
                "--machine-id", str(self.lock["machine"])]
        for fault in faults:
            args += ["--fault", fault]
        self.process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.log)
        if not self.process.stdout.readline():
            raise CampaignFailure("orvo-locksim did not start (see %s)" % self.log.name)
        self.on = True

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait()
            self.process = None

    def switch(self, on):
        self.process.send_signal(signal.SIGUSR2 if on else signal.SIGUSR1)
        self.on = on

    def records(self):
        with open(self.state + ".records", encoding="ascii") as f:
            return parse_records(f.read())

    def make_records(self, records):
        """The lock makes these events (user, open type, time) now."""
        lines = ["orvo-locksim-records 1", "count %d" % len(records)]
        lines += ["%d %d %d %s" % ((n + 1,) + r) for n, r in enumerate(records)] + ["end", ""]
        held = len(self.records())
        path = self.state + ".new"
        with open(path + ".part", "w", encoding="ascii") as f:
            f.write("\n".join(lines))
        os.rename(path + ".part", path)
        self.process.send_signal(signal.SIGHUP)
        deadline = time.monotonic() + 10
        while os.path.exists(path):
            if time.monotonic() > deadline:
                raise CampaignFailure("lock %d did not take its new records" % (self.index + 1))
            time.sleep(0.002)
        if len(self.records()) != held + len(records):
            raise CampaignFailure("lock %d refused its new records (see %s)" % (self.index + 1, self.log.name))


class Server:
    """A private PostgreSQL (scripts/test-server.sh) that a step may restart."""

    def __init__(self, work):
        self.dir = os.path.join(work, "server")
        self.script = os.path.join(SOURCE, "scripts", "test-server.sh")

    def start(self):
        # Durable, as a site's server is: a restart must not take back what
        # it said was committed.
        out = subprocess.run(["bash", self.script, "start", self.dir, "durable"], check=True, capture_output=True,
                             text=True)
        return out.stdout.strip().splitlines()[-1]

    def restart(self):
        subprocess.run(["bash", self.script, "restart", self.dir], check=True, capture_output=True)

    def stop(self):
        subprocess.run(["bash", self.script, "stop", self.dir], capture_output=True)


class Campaign:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        self.bin = args.bin_dir
        self.work = tempfile.mkdtemp(prefix="orvo-campaign-")
        self.site = os.path.join(self.work, "site")
        self.sims = [Sim(self.bin, self.work, i, lock) for i, lock in enumerate(LOCKS)]
        self.server = Server(self.work) if args.engine == "server" else None
        self.history = collections.deque(maxlen=12)
        self.injected = collections.Counter()
        self.checks = 0
        self.step = 0
        # Every record each lock ever handed out, cleared ones included:
        # {lock index: set of (user, open type, time)}.
        self.handed = [set() for _ in LOCKS]
        self.remembered = [None for _ in LOCKS]
        self.cleared = set()  # the locks this step cleared
        self.lock_ids = []
        self.settings = None
        self.spoiled_at = None
        self.time_base = 0

    # ----- the site -----

    def cli(self, *args, wrap=None):
        command = [os.path.join(self.bin, "orvo-cli"), "--folder", self.site] + list(args)
        if wrap:
            command = ["bash", "-c", wrap + ' "$@"', "orvo-cli"] + command
        return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def run(self, *args, wrap=None):
        p = self.cli(*args, wrap=wrap)
        out, err = p.communicate(timeout=120)
        return p.returncode, out, err

    def setup(self):
        os.makedirs(self.site)
        with open(os.path.join(self.site, "QXData.ini"), "w") as f:
            f.write(QXDATA_INI)
        with open(os.path.join(self.site, "HComm.ini"), "w") as f:
            f.write("[ports]\n" + "".join("%d=%s\n" % (s.lock["port"], s.link) for s in self.sims))
        if self.server:
            os.chmod(self.work, 0o711)  # the server's own user reaches its folder inside
            admin = self.server.start()
            self.admin = admin
            subprocess.run(["psql", admin, "-qc", "create database orvo_campaign"], check=True, capture_output=True)
            connection = admin.replace("dbname=postgres", "") + " dbname=orvo_campaign"
            subprocess.run([os.path.join(self.bin, "orvo-mkdb"), "--server", connection], check=True,
                           capture_output=True)
            # As a PC of a server site begins: its own Orvo.ini, no database.
            with open(os.path.join(self.site, "Orvo.ini"), "w") as f:
                f.write("[db]\nserver=%s\n" % connection)
        for sim in self.sims:
            sim.start()
        code, out, err = self.run("locks", "--json")
        if code != 0:
            raise CampaignFailure("the site does not open: " + err)
        first = json.loads(out)["locks"][0]["lock"]
        self.run("locks", "rename", first, LOCKS[0]["name"])
        self.run("locks", "add", LOCKS[1]["name"], "--port", str(LOCKS[1]["port"]),
                 "--machine-id", str(LOCKS[1]["machine"]))
        self.settings = self.orvo_ini()
        site = self.read_site()
        self.lock_ids = [lock_id for lock_id, _ in site["locks"]]
        for i, sim in enumerate(self.sims):
            self.handed[i].update(sim.records().values())

    def orvo_ini(self):
        path = os.path.join(self.site, "Orvo.ini")
        return read_ini(path).get("db", {}), os.stat(path).st_mode

    def read_site(self):
        p = subprocess.run([os.path.join(self.bin, "orvo-sitecheck"), "--folder", self.site],
                           capture_output=True, text=True)
        if p.returncode != 0:
            raise CampaignFailure("the database does not open with its key: " + p.stderr.strip())
        site = {"locks": [], "backup": collections.Counter(), "integrity": None}
        for line in p.stdout.splitlines():
            kind, rest = line.split(" ", 1)
            if kind == "lock":
                lock_id, nxt = rest.split(" ")
                site["locks"].append((int(lock_id), None if nxt == "-" else int(nxt)))
            elif kind == "backup":
                lock_id, number, user, open_type, when = rest.split(" ", 4)
                site["backup"][(int(lock_id), int(user), int(open_type), when[:19])] += 1
            elif kind == "integrity":
                site["integrity"] = rest
        return site

    # ----- the steps -----

    def lock_pick(self):
        return self.rng.randrange(len(LOCKS))

    def download_args(self):
        which = self.rng.choice(["one", "one", "every"])
        pace = self.rng.choice(["--paced", "--fixed"])
        if which == "every":
            return ["download", "--every-lock", pace, "--json"], None
        i = self.lock_pick()
        return ["download", "--lock", LOCKS[i]["name"], pace, "--json"], i

    def new_records(self, count):
        records = []
        known = sorted(set().union(*self.handed))
        for _ in range(count):
            if known and self.rng.random() < 0.1:
                records.append(self.rng.choice(known))  # an event alike an earlier one
                continue
            self.time_base += self.rng.randint(1, 600)
            t = time.gmtime(1767225600 + self.time_base)  # from 2026-01-01
            records.append((self.rng.randint(1, 40), self.rng.randint(1, 7), time.strftime("%Y-%m-%d %H:%M:%S", t)))
        return records

    def step_gain(self):
        i = self.lock_pick()
        count = self.rng.randint(0, 100)
        self.sims[i].make_records(self.new_records(count))
        return "lock %d gains %d records" % (i + 1, count), {}

    def step_download(self):
        args, lock = self.download_args()
        before = self.read_site()
        code, out, err = self.run(*args)
        if code not in (0, 3):
            raise CampaignFailure("a download of locks that are on ended %d: %s" % (code, err.strip()))
        self.expect_reported(out, code, lock, before)
        return "orvo-cli " + " ".join(args) + " -> %d" % code, {}

    def step_kill(self):
        args, _ = self.download_args()
        delay = self.rng.uniform(0, 0.4)
        p = self.cli(*args)
        time.sleep(delay)
        p.send_signal(signal.SIGKILL)
        p.communicate()
        return "orvo-cli %s killed after %.3f s (%s)" % (" ".join(args), delay, p.returncode), {"killed": p.returncode}

    def step_off(self):
        args, lock = self.download_args()
        i = self.lock_pick() if lock is None else lock
        delay = self.rng.uniform(0, 0.3)
        p = self.cli(*args)
        time.sleep(delay)
        self.sims[i].switch(False)
        p.communicate(timeout=120)
        self.no_crash(p.returncode)
        return "lock %d off %.3f s into orvo-cli %s -> %d" % (i + 1, delay, " ".join(args), p.returncode), {}

    def step_garble(self):
        i = self.lock_pick()
        fault = self.rng.choice(["short", "wrong-code"])
        sim = self.sims[i]
        sim.stop()
        sim.start([fault])
        try:
            code, _, _ = self.run("download", "--lock", LOCKS[i]["name"], "--json")
        finally:
            sim.stop()
            sim.start()
        self.no_crash(code)
        return "lock %d replies %s; download -> %d" % (i + 1, fault, code), {}

    def step_twice(self):
        a, _ = self.download_args()
        b, _ = self.download_args()
        offset = self.rng.uniform(0, 0.2)
        first = self.cli(*a)
        time.sleep(offset)
        second = self.cli(*b)
        runs = [first.communicate(timeout=120), second.communicate(timeout=120)]
        codes = [first.returncode, second.returncode]
        for code, (_, err) in zip(codes, runs):
            if code not in (0, 3, 5, 7):
                raise CampaignFailure("one of two downloads (%s, %.3f s later %s) ended %d: %s"
                                      % (" ".join(a), offset, " ".join(b), code, err.strip()))
        return "orvo-cli %s and, %.3f s later, %s -> %s" % (" ".join(a), offset, " ".join(b), codes), {}

    def step_disk_full(self):
        args, _ = self.download_args()
        database = os.path.join(self.site, "Orvo_Data.mdb")
        size = os.path.getsize(database) if os.path.exists(database) else 0
        room = self.rng.randint(0, 8)
        code, _, err = self.run(*args, wrap="trap '' XFSZ; ulimit -f %d; exec" % (size // 1024 + room))
        self.no_crash(code)
        return "orvo-cli %s with %d KiB of room -> %d" % (" ".join(args), room, code), {}

    def step_server_restart(self):
        if not self.server:
            return self.step_download()
        args, _ = self.download_args()
        delay = self.rng.uniform(0, 0.3)
        p = self.cli(*args)
        time.sleep(delay)
        self.server.restart()
        p.communicate(timeout=120)
        self.no_crash(p.returncode)
        return "server restarted %.3f s into orvo-cli %s -> %d" % (delay, " ".join(args), p.returncode), {}

    def step_clear(self):
        i = self.lock_pick()
        held = self.sims[i].records()
        code, out, err = self.run("clear", "--lock", LOCKS[i]["name"], "--json")
        after = self.sims[i].records()
        if code == 0 and after:
            raise CampaignFailure("clear said done, the lock still holds %d records" % len(after))
        if code == 8 and after != held:
            raise CampaignFailure("clear refused, yet the lock's records changed")
        if code not in (0, 4, 8):
            raise CampaignFailure("clear of a lock that is on ended %d: %s" % (code, err.strip()))
        # A lock slow to answer the clear (a long log to erase) may have
        # cleared without its answer arriving: then too the number starts again.
        if code in (0, 4):
            if self.read_site()["locks"][i][1] != 0:
                raise CampaignFailure("after a clear (%d) the lock's remembered number is not its start" % code)
            self.cleared.add(i)
        return "clear lock %d (%d records) -> %d" % (i + 1, len(held), code), {}

    def no_crash(self, code):
        if code is not None and code < 0 and code != -signal.SIGKILL:
            raise CampaignFailure("orvo-cli died of signal %d" % -code)

    def expect_reported(self, out, code, lock, before):
        """A run that exited 0 stored all it reported."""
        if code != 0:
            return
        after = self.read_site()
        result = json.loads(out)
        parts = result.get("locks", [dict(result, lockIndex=lock)])
        added = sum(after["backup"].values()) - sum(before["backup"].values())
        reported = sum(part.get("backedUp", 0) for part in parts)
        if added != reported:
            raise CampaignFailure("the download reported %d new backup rows, the backup gained %d" % (reported, added))
        for index, part in enumerate(parts):
            i = part.get("lockIndex", index)
            if part.get("outcome") == "success" and after["locks"][i][1] != part["next"]:
                raise CampaignFailure("lock %d: reported next %d, remembered %s" % (i + 1, part["next"],
                                                                                    after["locks"][i][1]))

    # ----- the invariants -----

    def check(self):
        self.checks += 1
        for i, sim in enumerate(self.sims):
            self.handed[i].update(sim.records().values())
        site = self.read_site()
        if site["integrity"] != "ok":
            raise CampaignFailure("the database fails its integrity check: %s" % site["integrity"])
        try:
            settings = self.orvo_ini()
        except (OSError, ValueError) as e:
            raise CampaignFailure("Orvo.ini does not parse: %s" % e)
        if settings != self.settings:
            raise CampaignFailure("Orvo.ini changed its key, paths or mode: %s" % (settings,))
        for name in ("x5.xml", "x12.xml"):
            path = os.path.join(self.site, "xml", name)
            if os.path.exists(path):
                try:
                    ElementTree.parse(path)
                except ElementTree.ParseError as e:
                    raise CampaignFailure("the exchange file %s is not whole: %s" % (name, e))
        for copies in site["backup"].values():
            if copies > 1:
                raise CampaignFailure("a record is in the backup %d times" % copies)
        for i, sim in enumerate(self.sims):
            self.check_lock(i, sim, site)

    def check_lock(self, i, sim, site):
        lock_id, nxt = site["locks"][i]
        backup = site["backup"]
        before = self.remembered[i]
        if before is not None and (nxt is None or nxt < before) and not (i in self.cleared and nxt == 0):
            raise CampaignFailure("lock %d: the remembered number went back from %s to %s" % (i + 1, before, nxt))
        held = sim.records()
        last = max(held) if held else 0
        if nxt is not None and nxt > max(last + 1, before or 0):
            raise CampaignFailure("lock %d: the remembered number %d passes the lock's last record %d"
                                  % (i + 1, nxt, last))
        for number, record in held.items():
            if nxt is not None and number < nxt and backup[(lock_id,) + record] != 1:
                raise CampaignFailure("lock %d: record %d %s, below the remembered number %d, is not in the backup"
                                      % (i + 1, number, record, nxt))
        current = set(held.values())
        for record in self.handed[i] - current:
            if backup[(lock_id,) + record] != 1:
                raise CampaignFailure("lock %d: cleared record %s is not in the backup" % (i + 1, (record,)))
        for key in backup:
            if key[0] == lock_id and key[1:] not in self.handed[i]:
                raise CampaignFailure("lock %d: the backup holds %s, which the lock never handed out"
                                      % (i + 1, (key[1:],)))
        self.remembered[i] = nxt

    # ----- the run -----

    def spoil(self):
        """The campaign's own test: the site spoiled between two steps."""
        site = self.read_site()
        sql = None
        if self.args.spoil == "lose-backup-row":
            for i, lock_id in enumerate(self.lock_ids):
                nxt = site["locks"][i][1]
                below = [r for n, r in self.sims[i].records().items() if nxt is not None and n < nxt]
                if below:
                    user, open_type, when = below[0]
                    sql = ("delete from ORVO_BACKUPRECORD where lockId=%d and userId=%d and openType=%d and "
                           "opTime='%s'" % (lock_id, user, open_type, when))
                    break
        else:
            for i, lock_id in enumerate(self.lock_ids):
                if site["locks"][i][1]:
                    sql = "update ORVO_LOCK set nextRecord=nextRecord-1 where lockId=%d" % lock_id
                    break
        if sql is None:
            return False  # nothing yet to spoil: the next step
        subprocess.run([os.path.join(self.bin, "orvo-sitecheck"), "--folder", self.site, "--exec", sql], check=True)
        print("campaign: spoiled the site after step %d (%s)" % (self.step, self.args.spoil), flush=True)
        self.spoiled_at = self.step
        return True

    def choose(self):
        kinds = [k for k in FAULTS if k != "server-restart" or self.server]
        return self.rng.choices(kinds, [WEIGHTS[k] for k in kinds])[0]

    def run_steps(self):
        for self.step in range(1, self.args.steps + 1):
            for sim in self.sims:
                if not sim.on:
                    sim.switch(True)
            self.cleared = set()
            kind = self.choose()
            what, _ = getattr(self, "step_" + kind.replace("-", "_"))()
            self.injected[kind] += 1
            self.history.append("step %d: %s" % (self.step, what))
            if self.args.verbose:
                print(self.history[-1], flush=True)
            if self.args.spoil and self.spoiled_at is None and self.step >= self.args.spoil_after:
                self.spoil()
            self.check()

    def finish(self):
        """One clean download of every lock brings the backup to every record
        the locks ever held."""
        for sim in self.sims:
            if not sim.on:
                sim.switch(True)
        code, _, err = self.run("download", "--every-lock")
        if code not in (0, 3):
            raise CampaignFailure("the closing download ended %d: %s" % (code, err.strip()))
        self.check()
        backup = self.read_site()["backup"]
        wanted = {(self.lock_ids[i],) + r for i in range(len(LOCKS)) for r in self.handed[i]}
        if set(backup) != wanted:
            raise CampaignFailure("after the closing download the backup lacks %d and has %d extra records"
                                  % (len(wanted - set(backup)), len(set(backup) - wanted)))
        return len(wanted), sum(backup.values())

    def replay(self):
        return "scripts/campaign.sh --seed %d --steps %d --engine %s" % (self.args.seed, self.step,
                                                                         self.args.engine)

    def cleanup(self):
        for sim in self.sims:
            sim.stop()
        if self.server:
            self.server.stop()
        if not self.args.keep:
            shutil.rmtree(self.work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, help="the seed to draw the steps from (default: a fresh one, printed)")
    parser.add_argument("--steps", type=int, required=True)
    parser.add_argument("--engine", choices=["file", "server"], default="file")
    parser.add_argument("--bin-dir", required=True, help="the build's program folder (orvo-cli, orvo-locksim)")
    parser.add_argument("--keep", action="store_true", help="keep the site's folder")
    parser.add_argument("--verbose", action="store_true", help="print each step as it is taken")
    parser.add_argument("--spoil", choices=["lose-backup-row", "move-next-back"], help=argparse.SUPPRESS)
    parser.add_argument("--spoil-after", type=int, default=1, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.seed is None:
        # A fresh seed finds what the fixed ones cannot; it is printed first
        # so that a failure can be run again.
        args.seed = random.SystemRandom().randrange(1, 1 << 31)
        print("campaign: seed %d" % args.seed, flush=True)

    campaign = Campaign(args)
    started = time.monotonic()
    try:
        campaign.setup()
        campaign.run_steps()
        handed, stored = campaign.finish()
    except BaseException as e:
        if not isinstance(e, (CampaignFailure, subprocess.TimeoutExpired, json.JSONDecodeError)):
            campaign.args.keep = True
            campaign.cleanup()  # no lock or server left running
            raise
        print("campaign FAILED at step %d (seed %d, %s engine): %s" % (campaign.step, args.seed, args.engine, e))
        print("the last steps:")
        for line in campaign.history:
            print("  " + line)
        print("replay: " + campaign.replay())
        print("site kept in " + campaign.work)
        campaign.args.keep = True
        campaign.cleanup()
        return 1
    campaign.cleanup()
    print("campaign passed: seed %d, %s engine" % (args.seed, args.engine))
    print("  steps                   %d" % args.steps)
    for kind in FAULTS:
        if kind in campaign.injected:
            print("  %-23s %d" % (kind, campaign.injected[kind]))
    print("  invariant checks        %d" % campaign.checks)
    print("  records handed out      %d" % handed)
    print("  records stored          %d" % stored)
    print("  time taken              %.1f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
