"""A test case in a fresh folder of its own, removed after it, with the files it writes there."""

import os
import shutil
import tempfile
import unittest


class InAFolder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-%s-" % type(self).__name__.lower())
        self.addCleanup(shutil.rmtree, self.folder, True)

    def file(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb" if isinstance(data, bytes) else "w") as file:
            file.write(data)
        return path
