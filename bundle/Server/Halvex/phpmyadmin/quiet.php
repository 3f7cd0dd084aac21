<?php
// Included by the entries in www/ before Debian's phpMyAdmin. Its settings file first
// tries two files that only the group www-data may read (its own cookie key and database
// settings), and logs each failure on every request when Apache's workers run as the
// install directory's owner. This install directory brings its own key and server
// (config.inc.php), so the same check here stays quiet.
if (!function_exists('check_file_access')) {
    function check_file_access(string $path): bool
    {
        return is_readable($path);
    }
}
