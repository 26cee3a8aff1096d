"""Writes a folder as a .tar.gz or a .zip that is the same bytes from every build: its members in
the order of their names, each with the time SOURCE_DATE_EPOCH (the last commit's date unless it
is set), owner and group root, and mode 0755 (folders and programs) or 0644 (the rest), whatever
the files' own times, owners and the umask. The archive's one top folder is named as the archive.

    archive.py OUTPUT FOLDER         FOLDER's files
    archive.py --install BUILD OUTPUT  what `cmake --install BUILD --strip` puts in a folder

OUTPUT ends in .tar.gz or .zip."""

import gzip
import io
import os
import subprocess
import sys
import tarfile
import tempfile
import time
import zipfile

SUFFIXES = (".tar.gz", ".zip")


def source_date_epoch():
    value = os.environ.get("SOURCE_DATE_EPOCH")
    if value is None:
        here = os.path.dirname(os.path.abspath(__file__))
        value = subprocess.run(["git", "-C", here, "log", "-1", "--format=%ct"], check=True,
                               capture_output=True, text=True).stdout
    return int(value)


def members(folder, top):
    """(name in the archive, path, is a folder), sorted by name, under the top folder's name; a
    symbolic link is refused."""
    found = [(top, folder, True)]
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            if os.path.islink(path):
                sys.exit("archive: %s is a symbolic link, which the archives do not hold" % path)
            relative = os.path.relpath(path, folder).replace(os.sep, "/")
            found.append((top + "/" + relative, path, os.path.isdir(path)))
    return sorted(found)


def mode(path, is_folder):
    return 0o755 if is_folder or os.stat(path).st_mode & 0o111 else 0o644


def write_tar_gz(output, folder, top, epoch):
    with open(output, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=epoch) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as archive:
        for name, path, is_folder in members(folder, top):
            info = tarfile.TarInfo(name)
            info.mtime = epoch
            info.mode = mode(path, is_folder)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            if is_folder:
                info.type = tarfile.DIRTYPE
                archive.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as file:
                    archive.addfile(info, file)


def write_zip(output, folder, top, epoch):
    # A zip's times are the local time of day without a zone, and none before 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, path, is_folder in members(folder, top):
            info = zipfile.ZipInfo(name + "/" if is_folder else name, date_time=stamp)
            info.create_system = 3  # Unix, so that the modes below are read
            if is_folder:
                info.external_attr = (0o40000 | 0o755) << 16 | 0x10
                archive.writestr(info, b"")
            else:
                info.external_attr = (0o100000 | mode(path, False)) << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as file:
                    archive.writestr(info, file.read(), compresslevel=9)


def top_name(output):
    for suffix in SUFFIXES:
        if output.endswith(suffix):
            return os.path.basename(output)[:-len(suffix)]
    sys.exit("archive: %s ends in neither .tar.gz nor .zip" % output)


def write(output, folder):
    top, epoch = top_name(output), source_date_epoch()
    if output.endswith(".zip"):
        write_zip(output, folder, top, epoch)
    else:
        write_tar_gz(output, folder, top, epoch)


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "--install":
        build, output = arguments[1:]
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, top_name(output))
            subprocess.run(["cmake", "--install", build, "--prefix", folder, "--strip"], check=True,
                           stdout=subprocess.DEVNULL)
            write(output, folder)
    elif len(arguments) == 2 and not arguments[0].startswith("-"):
        write(*arguments)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
