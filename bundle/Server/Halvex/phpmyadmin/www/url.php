<?php
// /myadmin/url.php of this install directory's Apache: Debian's phpMyAdmin, quietly.
require __DIR__ . '/../quiet.php';
require '/usr/share/phpmyadmin/url.php';
