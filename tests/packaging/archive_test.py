"""The downloads' archives: the same bytes from the same files whatever their times, modes,
owners and the order they were made in, every member's time SOURCE_DATE_EPOCH, owner root and
mode 0755 or 0644, under one top folder named as the archive."""

import os
import subprocess
import sys
import tarfile
import tempfile
import unittest
import zipfile

ARCHIVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "archive.py")
EPOCH = 1767225600  # 2026-01-01 00:00:00 UTC

# (path, bytes, mode): a program, plain files, a file in a folder.
FILES = [("bin/crisis", b"\x7fELF program", 0o775), ("README.md", b"# Crisis\n", 0o664),
         ("share/doc/crisis/copyright", b"notices\n", 0o600), ("share/empty/", None, 0o700)]


def make_folder(parent, reverse, stamp):
    """The files, made in one order or the other, with modes as a umask of 002 leaves them."""
    folder = os.path.join(parent, "staged")
    for path, data, mode in (reversed(FILES) if reverse else FILES):
        full = os.path.join(folder, path)
        if data is None:
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as file:
                file.write(data)
        os.chmod(full, mode)
        os.utime(full, (stamp, stamp))
    return folder


def archive(output, folder, epoch=EPOCH):
    return subprocess.run([sys.executable, ARCHIVE, output, folder], capture_output=True, text=True,
                          env=dict(os.environ, SOURCE_DATE_EPOCH=str(epoch)))


class Archives(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)

    def build(self, name, reverse=False, stamp=1000000000, epoch=EPOCH):
        parent = tempfile.mkdtemp(dir=self.work.name)
        output = os.path.join(parent, name)
        made = archive(output, make_folder(parent, reverse, stamp), epoch)
        self.assertEqual(made.returncode, 0, made.stderr)
        with open(output, "rb") as file:
            return output, file.read()

    def test_the_same_files_give_the_same_bytes_and_another_epoch_other_bytes(self):
        for name in ("crisis-1.0.0-linux-x86_64.tar.gz", "crisis-1.0.0-windows-x86_64.zip"):
            with self.subTest(name):
                _, first = self.build(name)
                _, again = self.build(name, reverse=True, stamp=2000000000)
                _, later = self.build(name, epoch=EPOCH + 86400)
                self.assertEqual(first, again)
                self.assertNotEqual(first, later)

    def test_a_tarballs_members_are_sorted_under_one_top_folder_owned_by_root_at_the_epoch(self):
        output, _ = self.build("crisis-1.0.0-web.tar.gz", reverse=True)
        with tarfile.open(output) as tarball:
            members = tarball.getmembers()
        self.assertEqual([m.name for m in members], [
            "crisis-1.0.0-web", "crisis-1.0.0-web/README.md", "crisis-1.0.0-web/bin",
            "crisis-1.0.0-web/bin/crisis", "crisis-1.0.0-web/share", "crisis-1.0.0-web/share/doc",
            "crisis-1.0.0-web/share/doc/crisis", "crisis-1.0.0-web/share/doc/crisis/copyright",
            "crisis-1.0.0-web/share/empty"])
        modes = {m.name.split("/", 1)[-1]: m.mode for m in members}
        self.assertEqual((modes["bin/crisis"], modes["README.md"], modes["share/doc/crisis/copyright"],
                          modes["share/empty"]), (0o755, 0o644, 0o644, 0o755))
        self.assertEqual({(m.uid, m.gid, m.uname, m.gname, m.mtime) for m in members},
                         {(0, 0, "root", "root", EPOCH)})
        with open(output, "rb") as file:
            header = file.read(10)
        self.assertEqual(int.from_bytes(header[4:8], "little"), EPOCH, "gzip's own time")
        self.assertEqual(header[3] & 0x08, 0, "gzip keeps no file name")

    def test_a_zips_members_are_sorted_with_unix_modes_and_the_epochs_time(self):
        output, _ = self.build("crisis-1.0.0-windows-x86_64.zip", reverse=True)
        with zipfile.ZipFile(output) as archive_file:
            infos = archive_file.infolist()
            self.assertEqual(archive_file.read("crisis-1.0.0-windows-x86_64/bin/crisis"), b"\x7fELF program")
        self.assertEqual([i.filename for i in infos][:3], [
            "crisis-1.0.0-windows-x86_64/", "crisis-1.0.0-windows-x86_64/README.md",
            "crisis-1.0.0-windows-x86_64/bin/"])
        modes = {i.filename.split("/", 1)[1]: i.external_attr >> 16 for i in infos}
        self.assertEqual((modes["bin/crisis"], modes["README.md"], modes["share/empty/"]),
                         (0o100755, 0o100644, 0o40755))
        self.assertEqual({i.date_time for i in infos}, {(2026, 1, 1, 0, 0, 0)})
        self.assertEqual({i.extra for i in infos}, {b""}, "no owner, no second time")

    def test_a_symbolic_link_or_another_suffix_is_refused(self):
        parent = tempfile.mkdtemp(dir=self.work.name)
        folder = make_folder(parent, False, 1000000000)
        os.symlink("README.md", os.path.join(folder, "link"))
        refused = archive(os.path.join(parent, "crisis.tar.gz"), folder)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("is a symbolic link", refused.stderr)
        refused = archive(os.path.join(parent, "crisis.tar.xz"), folder)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("ends in neither .tar.gz nor .zip", refused.stderr)


if __name__ == "__main__":
    unittest.main()
