#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A stress run by hand, not part of the test command: a swap loop renames, as fast as it can,
# two things in turn over one name (a pipe and a link to a read-only file, a device and a link,
# a settings file or a demo and a pipe) while the program is run RUNS times on that name; every
# other file must stay byte for byte as it was, and no run may hang. Needs root (mknod).
#
#   tests/stress/swaploop.py KIND RUNS PROGRAM
#
# KIND: trace-fifo-link, shot-fifo-link, record-fifo-link, trace-device-link,
# settings-link-fifo, settings-file-fifo, demo-file-fifo. It prints the runs after which another
# file had changed and the count of each status and last words of what the program said.
import os, sys, subprocess, tempfile, threading, time, hashlib, collections, stat

if len(sys.argv) != 4:
    sys.exit('usage: swaploop.py KIND RUNS PROGRAM')
kind, runs, prog = sys.argv[1], int(sys.argv[2]), sys.argv[3]
d = tempfile.mkdtemp(prefix='swaploop-')
victim = os.path.join(d, 'victim')
PRECIOUS = ''.join('precious line %d\n' % i for i in range(300))
with open(victim, 'w') as f:
    f.write(PRECIOUS)
os.chmod(victim, 0o444)
realconf = os.path.join(d, 'real.conf'); open(realconf, 'w').write('scale = 2\n')
realdemo = os.path.join(d, 'real.demo'); open(realdemo, 'w').write('pixelwall-demo 1\nseed 3\nkey 2 \'l\'\nend 5\n')
fifokeep = os.path.join(d, 'fifo.keep'); os.mkfifo(fifokeep, 0o600)
devkeep = os.path.join(d, 'dev.keep'); os.mknod(devkeep, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
name = os.path.join(d, 'name')

def snapshot():
    out = {}
    for e in os.listdir(d):
        if e in ('name', 'a.tmp', 'b.tmp'):
            continue
        p = os.path.join(d, e); st = os.lstat(p)
        h = hashlib.sha256(open(p, 'rb').read()).hexdigest() if stat.S_ISREG(st.st_mode) else ''
        out[e] = (st.st_mode, st.st_ino, st.st_size, h)
    return out

# What is swapped in turn over the name: a maker for each of the two states.
def symlinkto(target):
    def make(tmp): os.symlink(target, tmp)
    return make
def hardlink(src):
    def make(tmp): os.link(src, tmp)
    return make
states = {
    'trace-fifo-link': (hardlink(fifokeep), symlinkto(victim)),
    'shot-fifo-link': (hardlink(fifokeep), symlinkto(victim)),
    'record-fifo-link': (hardlink(fifokeep), symlinkto(victim)),
    'trace-device-link': (hardlink(devkeep), symlinkto(victim)),
    'settings-link-fifo': (symlinkto(realconf), hardlink(fifokeep)),
    'settings-file-fifo': (hardlink(realconf), hardlink(fifokeep)),
    'demo-file-fifo': (hardlink(realdemo), hardlink(fifokeep)),
}[kind]
args = {
    'trace-fifo-link': ['--headless', '--frames', '30', '--trace', name],
    'shot-fifo-link': ['--headless', '--frames', '30', '--screenshot', name],
    'record-fifo-link': ['--headless', '--frames', '30', '--record', name],
    'trace-device-link': ['--headless', '--frames', '30', '--trace', name],
    'settings-link-fifo': ['--config', name, '--headless', '--frames', '1'],
    'settings-file-fifo': ['--config', name, '--headless', '--frames', '1'],
    'demo-file-fifo': ['--headless', '--replay', name],
}[kind]
states[0](name)

stop = False
swaps = 0
def swapper():
    global swaps
    i = 0
    while not stop:
        tmp = os.path.join(d, 'a.tmp' if i % 2 == 0 else 'b.tmp')
        try:
            states[i % 2](tmp)
            os.rename(tmp, name)
        except FileExistsError:
            os.unlink(tmp)
        i += 1
        swaps += 1

# The pipe's reader, for the outputs: held open all along, drained.
def reader():
    fd = os.open(fifokeep, os.O_RDONLY | os.O_NONBLOCK)
    while not stop:
        try:
            if not os.read(fd, 1 << 16):
                time.sleep(0.001)
        except BlockingIOError:
            time.sleep(0.001)
    os.close(fd)

before = snapshot()
threading.Thread(target=reader, daemon=True).start()
t = threading.Thread(target=swapper); t.start()
outcomes = collections.Counter()
changed = 0
env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(d, 'noconfig'))
for n in range(runs):
    try:
        r = subprocess.run([prog] + args, capture_output=True, timeout=20, env=env, cwd=d)
        said = r.stderr.decode('ascii', 'replace').strip()
        key = '%d %s' % (r.returncode, said.split(': ')[-1][:60] if said else '')
    except subprocess.TimeoutExpired:
        key = 'HUNG'
    outcomes[key] += 1
    if snapshot() != before:
        # Counted, then put back as it was, so that each run that writes through is counted.
        changed += 1
        os.chmod(victim, 0o644)
        with open(victim, 'w') as f:
            f.write(PRECIOUS)
        os.chmod(victim, 0o444)
        before = snapshot()
stop = True
t.join()
print('%s: %d runs, %d swaps, runs after which another file had changed: %d' % (kind, runs, swaps, changed))
for k, v in sorted(outcomes.items(), key=lambda kv: -kv[1]):
    print('  %4d  %s' % (v, k))
with open(victim, 'rb') as f:
    ok = f.read() == PRECIOUS.encode()
print('  victim byte for byte as it was:', ok)
